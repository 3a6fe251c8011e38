#pragma once
// The fillable PDF: the pages as the print loop writes them, with a form
// field of the PDF's own (AcroForm) on the box of every field that the layout
// pass placed, so the form can be filled in on screen and read by a script.

#include "core/error.h"
#include "layout/layoutpass.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>

#include <optional>
#include <vector>

class TFormDocument;

enum class TPdfFieldKind { Text, Check, Radio };

// One widget: its place in printer pixels (origin top left) and, in a radio
// group, the choice it stands for. A check box's widget is its box; a text
// field's is the part of its box that its printed label leaves free.
struct TPdfWidget {
    int page = 1;
    double x = 0, y = 0, w = 0, h = 0;
    // Radio groups: the export value, a short ASCII name unique in the
    // group, and the label as printed beside the box.
    QString value;
    QString label;
};

// A field of the PDF form. A radio group holds one widget per box of its
// run, on whatever rows and pages the run was laid out.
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
    int32_t category = -1; // its index in the document
};

// Export values are PDF names, which readers cut or warn about beyond 127
// bytes; a choice's is kept far shorter.
constexpr int kMaxExportValue = 40;

// The fields of a laid-out form: a text field per text field (multi-line
// when its widget is taller than two label lines), a check box per check
// box and a radio group per run of single-answer check boxes that follow
// each other in a category. A text field's widget is the room below its
// label where at least half a label line is left; in a lower box it is the
// larger of that room and the part of the box right of the label, and a
// box that its label fills both ways gets no widget.
std::vector<TPdfCategory> PdfFormFields(const TFormDocument &doc, const TPageLayout &layout);

// The form a fillable PDF was made from, so that a filled one coming back is
// matched with the form and the version it was given on: the form's
// fingerprint (FormFingerprint) and the printer page it was laid out on,
// which lays it out again exactly as exported.
struct TFormStamp {
    QString fingerprint;
    TPrinterPage printer;
};

// The custom key of the AcroForm dictionary that holds the stamp, as text
// "<fingerprint>;<width>;<height>;<dpi>". The AcroForm dictionary is where
// viewers and scripts that fill the form keep what they do not know: pdf.js,
// MuPDF and pypdf all save it as it was, while the document's Info
// dictionary is replaced by scripts that copy the document's root only.
constexpr const char *kFormStampKey = "FormidexForm";
QByteArray FormStampText(const TFormStamp &stamp);
// nullopt for text that is no stamp (or one with numbers out of range).
std::optional<TFormStamp> ParseFormStamp(const QByteArray &text);

// Adds the fields to a PDF that the print loop wrote on `paper` at `dpi`,
// each widget on its box, and the stamp of the form; the page's MediaBox
// gives the position of the sheet in PDF units, the paper's margins that of
// the printable area on it. False with a reason when the PDF cannot be read
// or its pages are not the `pages` sheets of that paper.
bool AddPdfFormFields(const QByteArray &pdf, const std::vector<TPdfCategory> &fields, const TFormStamp &stamp,
                      const QPageLayout &paper, int dpi, int pages, QByteArray *out, TText *reason);
