#pragma once
// The answers a reading gives: one column per answer of the form, named as
// the fillable PDF names its fields, and one row per copy; and the list of
// answers a person should look at.
#include "layout/fillablepdf.h"
#include "layout/layoutpass.h"
#include <QRectF>
#include <QString>
#include <map>
#include <vector>

class TFormDocument;

enum class TAnswerKind { Check, Choice, Text };

// One box of a column, in layout pixels at the printer's resolution.
struct TAnswerBox {
    int page = 1;
    QRectF rect;
    QString label; // Choice: the label printed beside the box
    QString value; // Choice: the box's export value in the fillable PDF
};

// A column of the table: a check box, a run of single-answer boxes (one box
// per choice, in form order) or a text field (its box is where one writes).
struct TAnswerColumn {
    TAnswerKind kind = TAnswerKind::Check;
    QString name; // "Kategorie.Feld", as the fillable PDF's field
    std::vector<TAnswerBox> boxes;
    int category = -1; // its category's index in the document
    QString label;     // Check, Text: the field's label on one line
};

// The columns of a laid-out form in form order, from PdfFormFields.
std::vector<TAnswerColumn> AnswerColumns(const TFormDocument &doc, const TPageLayout &layout);

// How a box was read.
enum class TBoxState { Empty, Marked, TakenBack, Unsure };

struct TBoxReading {
    TBoxState state = TBoxState::Empty;
    double confidence = 1; // 0…1
    double ink = 0;        // share of the box's inside inked beyond the blank page
    QString picture;       // text boxes written in: path of the cut-out, relative to the CSV
};

// Why an answer or a page is listed for review.
enum class TReviewReason {
    UnsureMark,
    SeveralAnswers,
    PageMissing,
    ForeignPage,
    UnreadableCode,
    MarksMissing, // the code was read, but not enough of the corner marks
    DuplicatePage // a page of a copy that was read once already
};

struct TReviewItem {
    int copy = 0;   // 0 for pages that belong to no copy
    int page = 0;   // 0 when unknown
    QString column; // empty for whole pages
    QString value;
    double confidence = 0;
    TReviewReason reason = TReviewReason::UnsureMark;
    QString file; // the scan, with "#n" for the n-th page of a file of several
};

// One copy: a value per column (empty when its page is missing) and the
// readings of every box, column by column.
struct TCopyAnswers {
    int copy = 0;
    std::vector<QString> values;
    std::vector<std::vector<TBoxReading>> boxes;
    // The scan each page was read from, as the review list names it
    // ("file#n" for a page of a file of several); none for a filled PDF.
    std::map<int, QString> pageFiles;
};

struct TReadResult {
    std::vector<TAnswerColumn> columns;
    std::vector<TCopyAnswers> copies;
    std::vector<TReviewItem> review;
    int pagesRead = 0;
};
