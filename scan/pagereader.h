#pragma once
// Reading one scanned page: the page code says which page of which form it
// is; the four corner marks give the projective transform from the layout
// onto the scan; the scan, mapped back onto the layout page at a working
// resolution, is compared box by box with the blank page drawn at the same
// resolution. The form is laid out once per printer page a code names.
#include "layout/renderer.h"
#include "scan/answers.h"
#include "scan/pagecode.h"

#include <QImage>
#include <QRect>

#include <memory>
#include <vector>

// The working resolution of the comparison, in pixels per inch.
constexpr int kWorkDpi = 200;

enum class TPageStatus {
    Read,    // code, marks and boxes read
    Foreign, // a code of another form or another version of this one
    NoCode,  // no page code of this program found
    NoMarks  // the code was read but not enough corner marks
};

// A box of the page as read, with its place on the working page.
struct TPageBox {
    int column = 0; // index into the reader's Columns()
    int box = 0;    // index into that column's boxes
    QRect rect;     // pixels of the working page
    TBoxReading reading;
    QImage cut; // text boxes written in (or maybe): the box cut out of the scan
};

struct TPageReading {
    TPageStatus status = TPageStatus::NoCode;
    TPageCode code; // valid from Foreign on
    std::vector<TPageBox> boxes;
    // The scan mapped onto the layout page at kWorkDpi (grey); kept only
    // when asked for.
    QImage page;
};

class TFormReader {
public:
    // The form to read; ctx.printer is the printer page it would be printed
    // on by default, where a page's code is looked for first.
    explicit TFormReader(const TRenderContext &ctx);
    ~TFormReader();
    TFormReader(const TFormReader &) = delete;
    TFormReader &operator=(const TFormReader &) = delete;

    // The columns of the form, as the default printer page lays it out.
    const std::vector<TAnswerColumn> &Columns() const;
    // The number of pages the form has on the default printer page.
    int Pages() const;

    // The form laid out on `printer` (as a page code or a filled PDF's stamp
    // names it): its fingerprint and its columns, which match Columns() one
    // for one. Safe to call from several threads at once.
    void FormFor(const TPrinterPage &printer, QString *fingerprint, const std::vector<TAnswerColumn> **columns);

    // Reads a grey page (Format_Grayscale8). Safe to call from several
    // threads at once; the warped page is kept in the reading when keepPage.
    TPageReading Read(const QImage &grey, bool keepPage);

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};

// Whether a check box's reading counts as a cross in the table: marked, or
// unsure but nearer to marked than to empty or taken back.
bool CountsAsMarked(const TBoxReading &reading);

// The working page of a reading with its boxes drawn over it: marked green,
// empty grey, unsure orange, taken back red.
QImage OverlayImage(const TPageReading &reading);
