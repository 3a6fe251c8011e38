#pragma once
// The charts of a survey's results, made with Qt Charts: one horizontal bar
// chart per question, for a chart view in a window or drawn on a page of
// the report. Qt Charts needs the widget application (QApplication).

#include "scan/results.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <memory>

class QChart;
class QPainter;
class TTranslation;

// The look of the charts: the font of their labels and the colours of the
// bars of answers and of the bars that say how a question was left.
struct TChartStyle {
    QFont font;
    QColor text = Qt::black;
    QColor bar = QColor(0x3b, 0x6e, 0xa5);
    QColor otherBar = QColor(0x9e, 0x9e, 0x9e);
    // The answers' names beside the bars; off where a table of figures
    // beside the chart names them.
    bool answerNames = true;
};

// A bar's name: an answer's label, or "keine Antwort", "mehrere", "andere
// Werte" in the interface language (German without a table).
QString BarName(const TResultBar &bar, TTranslation *table);

// A share of `of` as "24,0 %" in the interface language's way of writing
// decimals; "0,0 %" when there is nothing to share.
QString ShareText(int count, int of, TTranslation *table);

// The chart of a question of choices or of check boxes: a bar per answer,
// top to bottom in form order, each with its count; the value axis runs to
// the number of copies. The caller owns it (a QChartView takes it over).
std::unique_ptr<QChart> MakeResultChart(const TResultQuestion &question, int copies, const TChartStyle &style,
                                        TTranslation *table);

// The height of that chart for `bars` bars, in the units of the font's
// line height on the device it is drawn on.
double ResultChartHeight(int bars, double lineHeight);

// Draws the chart into `target` of a painter on any device (a PDF writer,
// an image): laid out at the screen's resolution and scaled, so its fonts
// come out at their point size. Returns the plot area on the device: bar i
// of n (from the top) is centred at plot.top() + (i + 0.5) * plot.height() / n.
QRectF DrawResultChart(QPainter &painter, QChart &chart, const QRectF &target);
