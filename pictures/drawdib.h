#pragma once
// DrawDib: the one routine that draws a rectangle of a picture onto a
// screen image, a bitmap or a printer. Coordinates are the painter's (device
// pixels unless it scales) and picture pixels; the source y counts rows from the bottom row of the picture.

#include "pictures/dibkit3.h"

#include <QImage>

#include <cstdint>
#include <vector>

class QPainter;

// The pictures of one print job: a rectangle of a picture drawn on every
// page (the logo, the background) is converted once and drawn as the same
// image, which a PDF file or a printer then receives once instead of once
// per page. An entry is found again only for the same pixels and colours.
class TDibImages {
public:
    QImage Image(const dib &d, int sx, int sy, int sw, int sh);

private:
    struct Entry {
        const uint8_t *poi;
        int32_t bytew;
        int bits, sx, sy, sw, sh;
        size_t sum;
        QImage image;
    };
    std::vector<Entry> entries;
};

// Clips the source rectangle to the picture, moving the destination in
// proportion, and draws nothing when a width or height is 0 or less. With
// `images`, a picture drawn as one image is converted once for the job.
void DrawDib(QPainter &device, int x, int y, int width, int height, const dib &d, int sx, int sy, int sw, int sh,
             TDibImages *images = nullptr);

// Row-by-row nearest-neighbour output used on devices other than printers
// when the painter does not scale.
// Source rows and columns outside the picture come out as zero bytes.
void StretchRows24(QPainter &device, int x, int y, int width, int height, const dib &d, int sx, int sy, int sw, int sh);
void StretchRows8(QPainter &device, int x, int y, int width, int height, const dib &d, int sx, int sy, int sw, int sh);
// The output for printers, scaling painters and 1- and 4-bit pictures: the source
// rectangle, which must lie inside the picture, as one image scaled to the
// destination without smoothing.
void StretchImage(QPainter &device, int x, int y, int width, int height, const dib &d, int sx, int sy, int sw, int sh,
                  TDibImages *images = nullptr);
