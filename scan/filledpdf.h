#pragma once
// Answers that come back as a fillable PDF of this program, filled in a
// viewer or by a script: read from the form fields, not from pixels, into
// the same columns as a scan.
//
// A reading, for each PDF it is given: IsFormidexFilledPdf, else the PDF is
// a scan. For a filled form, FilledPdfStamp gives the printer page to lay
// the form out on; the columns (AnswerColumns) and the fingerprint
// (FormFingerprint) of that layout go to ReadFilledPdf, which gives the row
// of the file, or says the PDF is foreign (listed for review as a page of
// another form, with the file) or unreadable. A filled form without a
// stamp has no printer page: ReadFilledPdf with any columns calls it
// foreign. Every function may run on several PDFs at once, each in a thread
// of its own.
#include "core/error.h"
#include "layout/fillablepdf.h"
#include "scan/answers.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Whether `pdf` is a fillable PDF of this program: one that carries the
// form's stamp, or, from a version without it, a PDF form whose Creator is
// this program. Cheap enough for every PDF a reading is given: a search of
// the bytes, and a parse only of a file whose dictionaries may be packed in
// object streams (none for a scan that a scanner wrote plainly). A scan or
// the plain print of a form is not one.
bool IsFormidexFilledPdf(const QByteArray &pdf);

// The stamp of the form a fillable PDF was made from, as its bytes show it
// or else read from its form; nullopt with *reason when it cannot be read or
// carries none. The form laid out on stamp.printer gives the fingerprint and
// the columns to read it with; ReadFilledPdf checks the stamp of the form
// itself against that fingerprint.
std::optional<TFormStamp> FilledPdfStamp(const QByteArray &pdf, TText *reason);

// Reads the fields of a filled PDF into answers->values (one per column, in
// the order of `columns`) and answers->boxes (one reading per box, certain),
// answers->copy left as it is. A check box gives "1" (any state other than
// Off, in the field's value or the widget's state) or "0"; a radio group the
// label of the chosen box, "" for none; a text field the text typed, lines
// joined by "\n". A column whose field the file lacks (or holds as another
// kind) reads "" with confidence 0 on each of its boxes.
// False with *reason when the PDF cannot be read or holds no form of this
// program; *foreign (when given) then tells a filled PDF of another form or
// version, or one without a stamp, which a reading lists for review as a
// page of another form (TReviewReason::ForeignPage), from a file that is no
// such PDF at all. Never throws; holds no more than the file asks for within
// the limits of PoDoFo's parser.
bool ReadFilledPdf(const QByteArray &pdf, const std::vector<TAnswerColumn> &columns, const QString &fingerprint,
                   TCopyAnswers *answers, TText *reason, bool *foreign = nullptr);
