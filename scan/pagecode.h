#pragma once
// What makes a printed page readable by a scanner: the form's fingerprint,
// the page code printed on every page, and the four corner marks around it.
// All places are in the pixels of the layout pass at the printer's
// resolution (the page's printable area, origin top left).
#include "core/error.h"
#include "layout/fingerprint.h"
#include "layout/layoutpass.h"
#include <QRectF>
#include <QString>
#include <array>
#include <optional>

class QPainter;
// What the page code says. copy is 0 when the form was printed without
// copy numbers. The printer page is what the layout pass needs to lay the
// form out again exactly as it was printed.
struct TPageCode {
    QString fingerprint;
    int page = 0;
    int pages = 0;
    int copy = 0;
    TPrinterPage printer;
};
// The text held by the code: "FDX1;<fingerprint>;<page>;<pages>;<copy>;<width>;<height>;<dpi>".
QString PageCodeText(const TPageCode &code);
// nullopt for text that is not a page code of this program (or one with
// numbers out of range).
std::optional<TPageCode> ParsePageCode(const QString &text);

// Where the marks and the code of a page go. marks: top left, top right,
// bottom right, bottom left, solid black squares; their centres are what a
// reader finds. code: the QR code with its quiet zone inside the rectangle.
struct TScanMarks {
    std::array<QRectF, 4> marks;
    QRectF code;
    // The white zone each mark is drawn on, the mark in its middle.
    std::array<QRectF, 4> markZones;
};
// The marks of a layout, placed in the page margins outside everything the
// renderer draws from the layout. False with *error (saying how much margin
// is needed) when the margins are too narrow.
bool ScanMarksFor(const TPageLayout &layout, TScanMarks *marks, TError *error);

// Draws the marks and the page code on a page of the print job (the painter
// in the layout's pixels).
void DrawScanMarks(QPainter &painter, const TScanMarks &marks, const TPageCode &code);
