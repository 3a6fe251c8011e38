#pragma once
// The report of a survey: a PDF with a section per category of the form
// (its name and introduction text) and a chart and a table of figures per
// question, on pages with the form's own background, header, footer and
// frame, so the report belongs to the form it counts.

#include "core/error.h"
#include "layout/renderer.h"
#include "scan/results.h"

#include <QPageLayout>
#include <QString>

#include <vector>

class TTranslation;

// What the first page says beside the charts.
struct TReportFacts {
    int pagesPerCopy = 1;
    int checkedByHand = 0; // answers listed for a look by hand
};

// Text fields show at most this many of their pictures or typed answers.
constexpr int kReportSamples = 12;

// Writes the report of `results` (counted over `columns` of the form laid
// out as `layout`, at ctx.printer) to `path` on `paper` at the layout's
// resolution, through a temporary file renamed over it. Pictures of text
// fields are the values that name a picture file relative to
// `tableFolder`; other values are shown as typed text. Texts are in the
// interface language of `table` (German without one). Returns the number of
// pages, or 0 with *error.
int WriteResultReport(const QString &path, const TRenderContext &ctx, const TPageLayout &layout,
                      const QPageLayout &paper, const std::vector<TAnswerColumn> &columns,
                      const TSurveyResults &results, const TReportFacts &facts, const QString &tableFolder,
                      TTranslation *table, TError *error);
