#include "gui/scan/resultcharts.h"

#include "language/errortext.h"
#include "language/transtable.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QHorizontalBarSeries>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

QString BarName(const TResultBar &bar, TTranslation *table)
{
    switch (bar.kind) {
    case TBarKind::Answer: return bar.label;
    case TBarKind::NoAnswer: return TextOf(Tx("keine Antwort"), table);
    case TBarKind::Several: return TextOf(Tx("mehrere"), table);
    case TBarKind::Other: return TextOf(Tx("andere Werte"), table);
    }
    Q_UNREACHABLE();
}

QString ShareText(int count, int of, TTranslation *table)
{
    // The interface languages in the order of the table's columns.
    static const QLocale::Language languages[] = {QLocale::German, QLocale::English, QLocale::French, QLocale::Dutch};
    const QLocale locale(languages[table ? std::clamp(table->language, 0, 3) : 0]);
    const double percent = of > 0 ? 100.0 * count / of : 0.0;
    return locale.toString(percent, 'f', 1) + QStringLiteral(" %");
}

std::unique_ptr<QChart> MakeResultChart(const TResultQuestion &question, int copies, const TChartStyle &style,
                                        TTranslation *table)
{
    auto chart = std::make_unique<QChart>();
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    // Room on the right for half the label of the last step, centred on it.
    chart->setMargins(QMargins(0, 0, QFontMetrics(style.font).horizontalAdvance(QStringLiteral("000")) / 2, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);

    auto *set = new QBarSet(QString());
    set->setColor(style.bar);
    set->setBorderColor(style.bar);
    set->setSelectedColor(style.otherBar);
    set->setLabelColor(style.text);
    set->setLabelFont(style.font);
    QStringList names;
    // A horizontal chart lists its categories from the bottom up.
    for (auto bar = question.bars.rbegin(); bar != question.bars.rend(); ++bar) {
        set->append(bar->count);
        // The axis keeps one category per name: boxes without a label or
        // of the same label get names made unique by invisible spaces.
        QString name = BarName(*bar, table);
        while (name.isEmpty() || names.contains(name))
            name += QChar(0x200B);
        names.append(name);
        if (bar->kind != TBarKind::Answer)
            set->selectBar(int(set->count()) - 1);
    }
    auto *series = new QHorizontalBarSeries;
    series->append(set);
    series->setBarWidth(0.7);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);

    auto *answers = new QBarCategoryAxis;
    answers->append(names);
    answers->setLabelsFont(style.font);
    answers->setLabelsColor(style.text);
    answers->setGridLineVisible(false);
    answers->setLabelsVisible(style.answerNames);
    chart->addAxis(answers, Qt::AlignLeft);
    series->attachAxis(answers);

    auto *counts = new QValueAxis;
    counts->setRange(0, std::max(copies, 1) * 1.1);
    // Whole numbers at even steps up to the number of copies, and room
    // right of the longest bar for its count.
    counts->applyNiceNumbers();
    counts->setLabelFormat(QStringLiteral("%d"));
    // Whole numbers are never cut short, however narrow the chart.
    counts->setTruncateLabels(false);
    counts->setLabelsFont(style.font);
    counts->setLabelsColor(style.text);
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
    return chart;
}

double ResultChartHeight(int bars, double lineHeight) { return (1.6 * std::max(bars, 1) + 2.5) * lineHeight; }

QRectF DrawResultChart(QPainter &painter, QChart &chart, const QRectF &target)
{
    // The scene lays text out at the screen's resolution; the chart gets
    // the target's size at that resolution and is scaled onto the device.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double sceneDpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    const double scale = sceneDpi / std::max(1, painter.device()->logicalDpiY());
    const QSizeF size = target.size() * scale;
    QGraphicsScene scene;
    scene.addItem(&chart);
    chart.setGeometry(QRectF(QPointF(0, 0), size));
    // Qt Charts sizes a category axis from labels it has already cut short
    // when it lays a chart out without a view; the plot area is set here
    // from the labels' own widths instead, at most under half the chart.
    auto *axis = qobject_cast<QBarCategoryAxis *>(chart.axes(Qt::Vertical).value(0));
    const QFontMetricsF m(axis ? axis->labelsFont() : chart.font());
    double left = m.averageCharWidth();
    if (axis && axis->labelsVisible()) {
        const double most = size.width() * 0.45;
        double widest = 0;
        for (const QString &name : axis->categories())
            widest = std::max(widest, m.horizontalAdvance(m.elidedText(name, Qt::ElideRight, most)));
        left += widest + m.averageCharWidth();
    }
    const double right = m.horizontalAdvance(QStringLiteral("0000"));
    const double top = m.height() / 2, bottom = 2 * m.height();
    const QRectF plot(left, top, std::max(1.0, size.width() - left - right),
                      std::max(1.0, size.height() - top - bottom));
    chart.setPlotArea(plot);
    // Steps of 1, 2 or 5 times a power of ten, few enough for their labels
    // to stand apart on a narrow chart.
    if (auto *counts = qobject_cast<QValueAxis *>(chart.axes(Qt::Horizontal).value(0))) {
        const double room = std::max(1.0, std::floor(plot.width() / m.horizontalAdvance(QStringLiteral("00000"))));
        double step = 1;
        for (int i = 0; counts->max() / step > room && i < 30; ++i)
            step *= i % 3 == 1 ? 2.5 : 2.0;
        counts->setTickType(QValueAxis::TicksDynamic);
        counts->setTickAnchor(0);
        counts->setTickInterval(step);
        counts->setRange(0, std::ceil(counts->max() / step) * step);
    }
    scene.render(&painter, target, QRectF(QPointF(0, 0), size));
    // The chart stays its owner's.
    scene.removeItem(&chart);
    return QRectF(target.topLeft() + plot.topLeft() / scale, plot.size() / scale);
}
