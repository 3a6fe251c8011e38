#pragma once
// What the answers of a survey say, counted per question: the figures that
// the report and a results view draw their charts from. No widget here, so
// a window can count again whenever an answer is corrected.

#include "core/error.h"
#include "scan/answers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The records of a table in RFC 4180: fields split at commas, records at
// line ends (CR LF or LF), a quoted field may hold commas, line ends and
// doubled quotes. A UTF-8 byte order mark is skipped, blank lines are
// left out. False with *reason for a quote left open.
bool ParseCsv(const QByteArray &csv, std::vector<QStringList> *records, TText *reason);

// The copies of an answer table: a header "Kopie" and one column per answer,
// in any order, named as `columns` name them; further columns are ignored.
// Each copy's values follow `columns`. False with *reason when the header
// lacks a column of the form or a row has another number of values.
bool ReadAnswerTable(const QByteArray &csv, const std::vector<TAnswerColumn> &columns,
                     std::vector<TCopyAnswers> *copies, TText *reason);

enum class TResultKind { Choice, Checks, Text };

// A bar of a chart: an answer of the form (its label), or one of the bars
// that say how a single-answer question was left.
enum class TBarKind { Answer, NoAnswer, Several, Other };

struct TResultBar {
    TBarKind kind = TBarKind::Answer;
    QString label; // answers: as printed in the form
    int count = 0;
};

// One chart: a run of single-answer boxes, the check boxes of a category
// together, or a text field.
struct TResultQuestion {
    TResultKind kind = TResultKind::Choice;
    std::vector<int> columns; // the answer columns it counts, in form order
    // Choice: the choices in form order, then no answer and several answers,
    // then other values when a copy holds a value the form does not offer;
    // they add up to the number of copies. Checks: how often each box was
    // ticked.
    std::vector<TResultBar> bars;
    int written = 0;              // Text: copies that wrote in the field
    std::vector<QString> samples; // Text: the first values written, as the table holds them
};

struct TResultSection {
    int category = -1; // index in the document
    std::vector<TResultQuestion> questions;
};

struct TSurveyResults {
    int copies = 0;
    std::vector<TResultSection> sections; // categories with answers, in form order
};

// The value of a check box that was ticked, and what joins several choices.
inline const QString kTicked = QStringLiteral("1");
inline const QString kChoiceJoin = QStringLiteral(" | ");

// Counts every question of the form over the copies; a text field keeps
// up to `maxSamples` of its values.
TSurveyResults CountResults(const std::vector<TAnswerColumn> &columns, const std::vector<TCopyAnswers> &copies,
                            int maxSamples);
