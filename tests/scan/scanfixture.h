#pragma once
// Scans the tests make themselves: a form's pages printed with corner marks
// and page code, drawn at a scanner's resolution, filled in with a pen and
// turned, tilted, scaled and compressed as scanners and hands do.

#include "../layout/layoutfixture.h"
#include "scan/answers.h"

#include <QImage>
#include <QString>

#include <vector>

// A small questionnaire over two pages: check boxes, a run of single-answer
// boxes and a text field on page 1; check boxes, a second run and a text
// field on page 2 (a category that starts a new page).
void QuestionnaireForm(TTestForm &f);

// How a box is filled in.
enum class TPen { None, Tick, Cross, Dot, Solid, Scribble, Faint };

// A form printed for the scanner: its layout, fingerprint and columns.
class TPrintedForm {
public:
    explicit TPrintedForm(const TRenderContext &ctx);
    int Pages() const { return layout.pages; }
    const std::vector<TAnswerColumn> &Columns() const { return columns; }
    const QString &Fingerprint() const { return fingerprint; }
    // Page `page` of copy `copy` (0: printed without copy numbers) drawn at
    // `dpi`, white, grey 8-bit.
    QImage Page(int page, int copy, int dpi) const;
    // Fills box `box` of column `column` on a page drawn at `dpi`.
    void Fill(QImage &page, int dpi, int column, int box, TPen pen) const;

private:
    TRenderContext ctx;
    QImage measure;
    TPageLayout layout;
    QString fingerprint;
    std::vector<TAnswerColumn> columns;
};

// The page turned by `degrees` about its centre and scaled by `scale`, on
// the light grey of a scanner's lid a little larger than the page.
QImage Turned(const QImage &page, double degrees, double scale = 1);
// The page through JPEG at `quality`.
QImage ThroughJpeg(const QImage &page, int quality);
// Gaussian noise of `sigma` grey levels and light falling off to `dim` of
// full at the right edge.
QImage Degraded(const QImage &page, double sigma, double dim, unsigned seed);
