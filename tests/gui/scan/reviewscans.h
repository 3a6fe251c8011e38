#pragma once
// Scans for the review window: the questionnaire printed by the designer
// (--export-pdf --scannable --copies 3), drawn by pdftoppm at 300 dpi and
// filled in with three mistakes a person would correct: copy 1's newsletter
// ticked by mistake, copy 2's "ja" and "nein" both crossed ("ja" meant),
// copy 3's "wieder" meant but left empty.

#include <QString>
#include <QStringList>

struct TReviewScans {
    QString form;      // the project file
    QStringList scans; // six PNG pages, in another order than printed
};

// Writes them into `dir` with `program` (the designer); a faint mark on
// copy 3's member box besides when `faint` (for a look at unsure boxes).
// False with *reason.
bool MakeReviewScans(const QString &program, const QString &dir, bool faint, TReviewScans *out, QString *reason);

// The answer table of the truth.
QByteArray ReviewScansTruth();
