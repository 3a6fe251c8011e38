// The charts of the results drawn on a page: each bar lies where the
// report puts the row of its figures, in its colour, as long as its count
// is on the value axis.

#include "gui/scan/resultcharts.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QPainter>
#include <QValueAxis>
#include <QtTest>

#include <cmath>

namespace {

// Close when the three channel differences sum to under 40, which tolerates antialiased edges.
// Example: (250, 250, 250) against white sums to 15 and counts as near.
bool Near(QRgb pixel, const QColor &color)
{
    return std::abs(qRed(pixel) - color.red()) + std::abs(qGreen(pixel) - color.green()) +
               std::abs(qBlue(pixel) - color.blue()) <
           40;
}

} // namespace

class ResultChartsTest : public QObject {
    Q_OBJECT
private slots:
    // Rows cover plain labels, the answers' names drawn on the chart, empty and repeated labels,
    // and a label equal to the text of the no-answer bar, so bars must not be told apart or placed
    // by their labels.
    void barsLineUpWithTheRowsOfTheirFigures_data()
    {
        QTest::addColumn<bool>("answerNames");
        QTest::addColumn<QStringList>("labels");
        const QStringList named{QStringLiteral("sehr zufrieden"), QStringLiteral("zufrieden"),
                                QStringLiteral("unzufrieden")};
        QTest::newRow("beside a table") << false << named;
        QTest::newRow("with the answers' names") << true << named;
        // Boxes of a scale often carry no label, or the same one.
        QTest::newRow("labels empty and repeated") << false << QStringList{QString(), QString(), QStringLiteral("ja")};
        QTest::newRow("named the same as a bar of no answer")
            << true << QStringList{QStringLiteral("keine Antwort"), QStringLiteral("ja"), QStringLiteral("ja")};
    }

    void barsLineUpWithTheRowsOfTheirFigures()
    {
        QFETCH(bool, answerNames);
        QFETCH(QStringList, labels);
        TResultQuestion q;
        q.kind = TResultKind::Choice;
        // Three answer bars, one of them empty, then a no-answer and a several bar, so both
        // colours and a zero length are checked.
        q.bars = {{TBarKind::Answer, labels[0], 30},
                  {TBarKind::Answer, labels[1], 10},
                  {TBarKind::Answer, labels[2], 0},
                  {TBarKind::NoAnswer, QString(), 4},
                  {TBarKind::Several, QString(), 6}};
        const int copies = 50;
        TChartStyle style;
        style.font = QFont(QStringLiteral("Liberation Sans"), 10);
        style.answerNames = answerNames;
        const std::unique_ptr<QChart> chart = MakeResultChart(q, copies, style, nullptr);

        // A part of a page at 300 dpi, drawn where a report would draw it.
        QImage page(1500, 900, QImage::Format_RGB32);
        // 11811 dots per metre is the 300 dpi the comment above names.
        page.setDotsPerMeterX(11811);
        page.setDotsPerMeterY(11811);
        page.fill(Qt::white);
        QPainter painter(&page);
        const QRectF target(200, 100, 1200, ResultChartHeight(int(q.bars.size()), 50));
        // DrawResultChart returns the plot area it drew into, the rectangle the bars are measured
        // in.
        const QRectF plot = DrawResultChart(painter, *chart, target);
        painter.end();
        QVERIFY(target.contains(plot));
        // Labels and axes may take no more than half the width.
        QVERIFY(plot.width() > target.width() / 2);

        const auto *axis = qobject_cast<QValueAxis *>(chart->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        QCOMPARE(axis->min(), 0.0);
        // The axis reaches at least the number of copies, so a bar counting every copy still fits.
        QVERIFY(axis->max() >= copies);
        // Each bar owns an equal band and is scanned along its middle row. Example: a plot 500
        // high with 5 bars gives bands of 100, and bar 2 is read at top + 250.
        const double band = plot.height() / double(q.bars.size());
        for (size_t i = 0; i < q.bars.size(); ++i) {
            const TResultBar &bar = q.bars[i];
            const int y = int(plot.top() + (double(i) + 0.5) * band);
            const QColor &colour = bar.kind == TBarKind::Answer ? style.bar : style.otherBar;
            int length = 0, first = -1;
            for (int x = int(plot.left()); x < int(plot.right()); ++x) {
                if (Near(page.pixel(x, y), colour)) {
                    ++length;
                    if (first < 0)
                        first = x;
                }
            }
            // Expected length scales the count to the axis maximum. Example: width 1000, count 30,
            // maximum 50 give 600 pixels, and the tolerance is 4 + 12 = 16 pixels. An empty bar
            // may show at most 4.
            const double expected = plot.width() * bar.count / axis->max();
            QVERIFY2(std::abs(length - expected) <= 4 + expected * 0.02,
                     qPrintable(QStringLiteral("bar %1: %2 pixels, %3 expected").arg(i).arg(length).arg(expected)));
            // A bar with a count must begin at the value axis, within 4 pixels of the plot's left
            // edge.
            if (bar.count > 0)
                QVERIFY2(first >= 0 && first <= plot.left() + 4,
                         qPrintable(QStringLiteral("bar %1 starts at %2").arg(i).arg(first)));
        }
    }

    // A window shows the same chart in a chart view, which owns it.
    void aChartViewShowsTheBars()
    {
        TResultQuestion q;
        q.kind = TResultKind::Checks;
        q.bars = {{TBarKind::Answer, QStringLiteral("Beratung"), 40},
                  {TBarKind::Answer, QStringLiteral("Filiale"), 10}};
        TChartStyle style;
        style.font = QFont(QStringLiteral("Liberation Sans"), 9);
        // Released from the unique_ptr because QChartView takes ownership of the chart it is
        // given.
        QChart *chart = MakeResultChart(q, 50, style, nullptr).release();
        QChartView view(chart);
        // Without a frame the view's pixels line up with the chart's plot area coordinates.
        view.setFrameShape(QFrame::NoFrame);
        view.resize(500, 200);
        view.show();
        // Grabbing before the window is exposed could give an image without the bars drawn.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shot = view.grab().toImage();
        const QRectF plot = chart->plotArea();
        QVERIFY(plot.width() > 100);
        std::vector<int> lengths;
        for (int i = 0; i < 2; ++i) {
            // Two bars, each the middle row of half the plot's height.
            const int y = int(plot.top() + (i + 0.5) * plot.height() / 2);
            int length = 0;
            for (int x = int(plot.left()); x < int(plot.right()); ++x)
                length += Near(shot.pixel(x, y), style.bar);
            lengths.push_back(length);
        }
        // Screen sizes vary, so only the ratio is checked: 40 against 10 must draw the first over
        // three times longer, and the second must show at all.
        QVERIFY2(lengths[0] > 3 * lengths[1] && lengths[1] > 0,
                 qPrintable(QStringLiteral("bars of %1 and %2 pixels").arg(lengths[0]).arg(lengths[1])));
    }
};

// Builds the application object and runs every test slot of the class.
QTEST_MAIN(ResultChartsTest)
#include "resultcharts_test.moc"
