#pragma once
// The fillable PDF: the pages as the print loop writes them, with a form
// field of the PDF's own (AcroForm) on the box of every field that the layout
// pass placed, so the form can be filled in on screen and read by a script.

#include "core/error.h"
#include "layout/layoutpass.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>

#include <vector>

class TFormDocument;

enum class TPdfFieldKind { Text, Check, Radio };

// One widget: its place in printer pixels (origin top left) and, in a radio
// group, the export value of that choice. A check box's widget is its box; a
// text field's is the part of its box below the printed label.
struct TPdfWidget {
    int page = 1;
    double x = 0, y = 0, w = 0, h = 0;
    QString value;
};

// A field of the PDF form. A radio group holds one widget per box of its row.
struct TPdfField {
    TPdfFieldKind kind = TPdfFieldKind::Text;
    QString name;    // partial name, unique within its category
    QString tooltip; // the label (for a radio group the category) as printed
    bool multiLine = false;
    std::vector<TPdfWidget> widgets;
};

// A category is the parent field of its fields: "Kunde.Name" is the field
// "Name" of the category "Kunde".
struct TPdfCategory {
    QString name; // partial name, unique in the form
    QString tooltip;
    std::vector<TPdfField> fields;
};

// The fields of a laid-out form: a text field per text field (multi-line
// when the room below its label is taller than two label lines), a check
// box per check box and a radio group per row of single-answer check boxes.
std::vector<TPdfCategory> PdfFormFields(const TFormDocument &doc, const TPageLayout &layout);

// Adds the fields to a PDF that the print loop wrote on `paper` at `dpi`,
// each widget on its box; the page's MediaBox gives the position of the
// sheet in PDF units, the paper's margins that of the printable area on it.
// False with a reason when the PDF cannot be read or its pages are not the
// `pages` sheets of that paper.
bool AddPdfFormFields(const QByteArray &pdf, const std::vector<TPdfCategory> &fields, const QPageLayout &paper, int dpi,
                      int pages, QByteArray *out, TText *reason);
