#pragma once
// A questionnaire of three A4 pages and tables of random answers to it, as
// the reading of scans writes them: for the results tests, the report's
// end-to-end test and its benchmark.

#include "scan/answers.h"
#include "tests/layout/layoutfixture.h"

#include <QString>
#include <QStringList>

#include <vector>

// One question as the survey defines it: a check box (label), a run of
// single-answer boxes (choices) or a text field (label).
struct TSurveyQuestion {
    TAnswerKind kind = TAnswerKind::Check;
    QString label;
    QStringList choices;
};

struct TSurveyCategory {
    QString name;
    QString intro;
    std::vector<TSurveyQuestion> questions;
};

// The questionnaire: categories with introduction texts, runs of choices
// (one with two runs), check boxes (labels with a comma and with quotes)
// and text fields.
std::vector<TSurveyCategory> SurveyDefinition();

// Builds it into a form with a header and a footer of its own.
void BuildSurvey(TTestForm &form, const std::vector<TSurveyCategory> &survey);

// What WriteSurveyFiles wrote.
struct TSurveyFiles {
    QString form;    // survey.fdx
    QString answers; // answers.csv
    QString review;  // answers.pruefen.csv
    QString truth;   // survey.json: the survey, each question with its columns
    int pages = 0;
    int reviewRows = 0;
};

// Writes into `folder` the survey's project file, a table of `copies`
// copies of random answers drawn from `seed` (no answer, several answers,
// typed text as from filled PDFs, and pictures under answers-bilder/ for
// the first `pictures` written values of each text field), the review list
// and the survey as JSON for a counter of its own. Returns what went wrong
// (a file not written, the form's columns not the survey's), empty when
// all is written.
QString WriteSurveyFiles(const QString &folder, int copies, unsigned seed, int pictures, TSurveyFiles *files);
