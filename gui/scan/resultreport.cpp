/*
 * Writes a survey's results as a PDF report in the form's page dress. WriteResultReport opens a
 * QSaveFile, then a QPdfWriter and painter on it, and a TPageRenderer that draws each page's
 * decoration. TReportPages keeps the vertical cursor and starts pages, while TReportWriter writes
 * the title and then each section: heading, intro, and per question either a table of figures
 * beside a bar chart or a text field's sample pictures and typed answers. Each block calls Need
 * with its height before drawing, so it starts on a page with room for it. The report returns the
 * number of pages, or 0 with `error` set when the file cannot be written.
 */
#include "gui/scan/resultreport.h"

#include "core/document.h"
#include "core/dynaarray.h"
#include "core/settings.h"
#include "gui/scan/resultcharts.h"
#include "language/errortext.h"
#include "layout/fonts.h"
#include "layout/picturecache.h"

#include <QChart>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace {

// Pictures of text fields are small cut-outs; a larger file is not one.
constexpr qint64 kMaxSamplePixels = 4000 * 4000;

// The pages of the report: a cursor running down the room between the
// form's header and footer, and a new page in the form's dress when a block
// does not fit below it.
class TReportPages {
public:
    // The usable band runs from below the header (CT + gap) to above the footer (CL - gap); W is
    // the printer page width in device pixels.
    TReportPages(QPdfWriter &writer, QPainter &painter, TPageRenderer &dress, const TPageGeometry &g, int W)
        : writer(writer), p(painter), dress(dress), top(g.CT + g.gap), bottom(g.CL - g.gap), left(g.left),
          width(W - g.left - g.right), gap(g.gap), y(top)
    {
        // The writer's first page already exists, so it is dressed here; Need dresses every later
        // page after newPage.
        dress.DrawDecoration(p, 1);
    }
    // Starts a new page unless `height` fits below the cursor (or the page
    // is still empty: a block taller than a page is cut at its foot).
    void Need(double height)
    {
        // Example: top 100, bottom 1000, y 900, height 200 gives 1100 > 1000 with y > top, so a
        // new page starts. The y <= top case keeps a block taller than Room on the empty page
        // instead of starting blank pages forever.
        if (y + height <= bottom || y <= top)
            return;
        // newPage comes first so the decoration and the reset cursor belong to the new page; pages
        // are counted from 1.
        writer.newPage();
        ++page;
        dress.DrawDecoration(p, page);
        y = top;
    }
    // The full height between header and footer; callers cap their requests by it so a fresh page
    // always satisfies Need.
    double Room() const { return bottom - top; }
    int Pages() const { return page; }

    // Public so TReportWriter draws with the painter and moves y directly.
    QPdfWriter &writer;
    QPainter &p;
    TPageRenderer &dress;
    const double top, bottom, left, width, gap;
    double y;

private:
    int page = 1;
};

// Fonts, colours and line spacings measured once on the PDF writer, in its device units.
struct TFonts {
    QFont heading, intro, text, bold;
    QColor headingColor, introColor, textColor;
    double headingH = 0, textH = 0;
};

class TReportWriter {
public:
    // Line spacing is measured with the writer as paint device, so heights are in the writer's
    // pixels at the resolution set before this is built.
    TReportWriter(TReportPages &pages, const TRenderContext &ctx, const TPageLayout &layout,
                  const std::vector<TAnswerColumn> &columns, const TSurveyResults &results, const QString &tableFolder,
                  TTranslation *table)
        : pg(pages), p(pages.p), ctx(ctx), s(*ctx.settings), columns(columns), results(results),
          tableFolder(tableFolder), table(table)
    {
        f.heading = layout.fonts.heading;
        f.intro = layout.fonts.intro;
        f.text = layout.fonts.checkLabel;
        f.bold = f.text;
        f.bold.setBold(true);
        f.headingColor = FontColor(s.FontDialog2);
        f.introColor = FontColor(s.FontDialog4);
        f.textColor = FontColor(s.FontDialog3);
        f.headingH = QFontMetricsF(f.heading, &pages.writer).lineSpacing();
        f.textH = QFontMetricsF(f.text, &pages.writer).lineSpacing();
        style.font = f.text;
        style.text = f.textColor;
    }

    // The form's name as heading, then three fact lines, with half a line after the heading and a
    // full line before the sections.
    void Title(const TReportFacts &facts)
    {
        Line(f.heading, f.headingColor, Say(Tx("Ergebnisse: %1", {ctx.doc->FormName()})), f.headingH);
        pg.y += f.textH / 2;
        for (const TText &fact : {Tx("Kopien: %1", {QString::number(results.copies)}),
                                  Tx("Seiten je Kopie: %1", {QString::number(facts.pagesPerCopy)}),
                                  Tx("Von Hand geprüfte Antworten: %1", {QString::number(facts.checkedByHand)})})
            Line(f.text, f.textColor, Say(fact), f.textH);
        pg.y += f.textH;
    }

    // A section's heading in capitals when CapsCheck is set, its intro text, and then each
    // question in order, separated by one text line.
    void Section(const TResultSection &section)
    {
        const KatRec *kat = ctx.doc->Kat(section.category);
        QString name = StripControls(kat->name ? WStr(kat->name) : QString());
        if (s.CapsCheck)
            name = name.toUpper();
        const QString intro =
            kat->props && kat->props->introtext ? IntroDisplayText(WStr(kat->props->introtext)) : QString();
        double introH = 0;
        if (!intro.trimmed().isEmpty()) {
            p.setFont(f.intro);
            const QRectF room(pg.left, 0, pg.width, pg.Room());
            // The intro is capped at half the room, so the heading and the first chart still fit
            // with it; a longer intro is cut by its rectangle.
            introH = std::min(p.boundingRect(room, IntroTextFlags(), intro).height(), pg.Room() / 2);
        }
        // A heading stays with its first chart.
        const double first = section.questions.empty() ? 0 : BlockHeight(section.questions.front(), section);
        // Capped by Room, so a heading with an oversized first block asks for one new page at most
        // and is then drawn at its top.
        pg.Need(std::min(f.headingH + introH + f.textH / 2 + first, pg.Room()));
        Line(f.heading, f.headingColor, name, f.headingH);
        if (introH > 0) {
            p.setFont(f.intro);
            p.setPen(f.introColor);
            p.drawText(QRectF(pg.left, pg.y, pg.width, introH), IntroTextFlags(), intro);
            pg.y += introH;
        }
        pg.y += f.textH / 2;
        // "Frage n" titles appear only when the section has several choice questions, numbered
        // among the choice questions alone.
        const int choices = Choices(section);
        int choice = 0;
        for (const TResultQuestion &q : section.questions) {
            switch (q.kind) {
            case TResultKind::Choice:
                ++choice;
                Bars(q, choices > 1 ? Say(Tx("Frage %1", {QString::number(choice)})) : QString(), true);
                break;
            case TResultKind::Checks:
                Bars(q, Say(Tx("Angekreuzt, von %1 Kopien", {QString::number(results.copies)})), false);
                break;
            case TResultKind::Text: Text(q); break;
            }
            pg.y += f.textH;
        }
    }

private:
    QString Say(const TText &text) const { return TextOf(text, table); }

    static int Choices(const TResultSection &section)
    {
        return int(std::count_if(section.questions.begin(), section.questions.end(),
                                 [](const TResultQuestion &q) { return q.kind == TResultKind::Choice; }));
    }

    double RowHeight() const { return 1.3 * f.textH; }
    double TitleHeight() const { return 1.2 * f.textH; }
    // Cells are (width - 2 gaps) / 3 wide and a third of that high. Example: width 3000, gap 60
    // gives cells 960 wide and 320 high.
    double CellHeight() const { return (pg.width - 2 * pg.gap) / 3 / 3; }

    // The height a question takes up to its first row of pictures.
    double BlockHeight(const TResultQuestion &q, const TResultSection &section) const
    {
        // Must match the first Need of Bars and Text, so a heading is never left alone at a page's
        // foot. Bars caps the chart by Room; here Section caps the total.
        switch (q.kind) {
        case TResultKind::Choice:
            return (Choices(section) > 1 ? TitleHeight() : 0) + RowHeight() +
                   ResultChartHeight(int(q.bars.size()), f.textH);
        case TResultKind::Checks: return TitleHeight() + RowHeight() + ResultChartHeight(int(q.bars.size()), f.textH);
        case TResultKind::Text: return TitleHeight() + f.textH + (q.samples.empty() ? 0 : pg.gap / 2 + CellHeight());
        }
        return 0;
    }

    // Starts a page if needed and elides the text to the band's width, so a line never wraps past
    // its height h.
    void Line(const QFont &font, const QColor &color, const QString &text, double h)
    {
        pg.Need(h);
        p.setFont(font);
        p.setPen(color);
        const QString shown = QFontMetricsF(font, &pg.writer).elidedText(text, Qt::ElideRight, pg.width);
        p.drawText(QRectF(pg.left, pg.y, pg.width, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        pg.y += h;
    }

    // The figures on the left, each row beside its bar of the chart on the
    // right: answer, count and share of the copies; single-answer questions
    // add up to all copies in a last row.
    void Bars(const TResultQuestion &q, const QString &title, bool total)
    {
        const double rowH = RowHeight();
        const int bars = int(q.bars.size());
        const double titleH = title.isEmpty() ? 0 : TitleHeight();
        // A question of very many choices is squeezed onto one page.
        const double chartH = std::min(ResultChartHeight(bars, f.textH), pg.Room() - titleH - rowH);
        pg.Need(titleH + rowH + chartH);
        if (!title.isEmpty())
            Line(f.bold, f.textColor, title, titleH);

        // The columns as wide as their heads and figures; the answers' names
        // take what the chart leaves, from under half to 70 % of the width.
        const QString answerHead = Say(Tx("Antwort")), countHead = Say(total ? Tx("Anzahl") : Tx("angekreuzt")),
                      shareHead = Say(Tx("Anteil"));
        const QFontMetricsF metrics(f.text, &pg.writer), boldMetrics(f.bold, &pg.writer);
        const double space = 2 * metrics.averageCharWidth();
        // The count column fits six digits or its bold head plus two characters of space,
        // whichever is wider.
        const double numberW = std::max(metrics.horizontalAdvance(QStringLiteral("000000")),
                                        boldMetrics.horizontalAdvance(countHead) + space);
        const double shareW =
            std::max(metrics.horizontalAdvance(QStringLiteral("100,0 %")), boldMetrics.horizontalAdvance(shareHead)) +
            space;
        double names = boldMetrics.horizontalAdvance(answerHead);
        for (const TResultBar &bar : q.bars)
            names = std::max(names, metrics.horizontalAdvance(BarName(bar, table)));
        // Example: width 3000 keeps the table between 1350 and 2100; the chart takes the rest
        // after a gap.
        const double tableW = std::clamp(names + space + numberW + shareW, pg.width * 0.45, pg.width * 0.7);
        // The answer column gets what the number columns leave, never less than zero; long names
        // are elided in row.
        const double labelW = std::max(0.0, tableW - numberW - shareW);
        const double x = pg.left;
        // Draws one table row vertically centred at `centre`: label left-aligned, count and share
        // right-aligned.
        auto row = [&](const QFont &font, double centre, const QString &label, const QString &count,
                       const QString &share) {
            p.setFont(font);
            p.setPen(f.textColor);
            const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
            const double y = centre - rowH / 2;
            p.drawText(QRectF(x, y, labelW, rowH), flags | Qt::AlignLeft,
                       QFontMetricsF(font, &pg.writer).elidedText(label, Qt::ElideRight, labelW));
            p.drawText(QRectF(x + labelW, y, numberW, rowH), flags | Qt::AlignRight, count);
            p.drawText(QRectF(x + labelW + numberW, y, shareW, rowH), flags | Qt::AlignRight, share);
        };
        row(f.bold, pg.y + rowH / 2, answerHead, countHead, shareHead);
        pg.y += rowH;

        // The table already names the answers, so the chart omits them and its bars get more
        // width.
        TChartStyle named = style;
        named.answerNames = false;
        const std::unique_ptr<QChart> chart = MakeResultChart(q, results.copies, named, table);
        const QRectF plot =
            DrawResultChart(p, *chart, QRectF(pg.left + tableW + pg.gap, pg.y, pg.width - tableW - pg.gap, chartH));
        // DrawResultChart returns the plot area, where bar i is centred at top + (i + 0.5) * band;
        // each row uses that centre to stand beside its bar. max(bars, 1) guards the division when
        // there are no bars.
        const double band = plot.height() / std::max(bars, 1);
        int sum = 0;
        for (int i = 0; i < bars; ++i) {
            const TResultBar &bar = q.bars[size_t(i)];
            row(f.text, plot.top() + (i + 0.5) * band, BarName(bar, table), QString::number(bar.count),
                ShareText(bar.count, results.copies, table));
            sum += bar.count;
        }
        // The rule and the sum are placed below the plot area's bottom, under the count and share
        // columns only.
        if (total) {
            // A rule over the sum, as under a column of figures.
            const double ruleY = plot.bottom() + rowH * 0.15;
            p.setPen(QPen(f.textColor, std::max(1.0, f.textH / 20)));
            p.drawLine(QPointF(x + labelW, ruleY), QPointF(x + tableW, ruleY));
            row(f.bold, plot.bottom() + rowH * 0.75, Say(Tx("zusammen")), QString::number(sum),
                ShareText(sum, results.copies, table));
        }
        // The cursor moves by the chart's full height, whatever the plot area inside it took.
        pg.y += chartH;
    }

    // How many copies wrote in a text field, and the first of their
    // pictures (or typed answers) with the rest counted.
    void Text(const TResultQuestion &q)
    {
        // Uses the question's first answer column for its label, so q.columns must not be empty.
        const TAnswerColumn &column = columns[size_t(q.columns.front())];
        // The field's name and figure stay with the first row of pictures.
        pg.Need(TitleHeight() + f.textH + (q.samples.empty() ? 0 : pg.gap / 2 + CellHeight()));
        Line(f.bold, f.textColor, column.label, TitleHeight());
        Line(f.text, f.textColor,
             Say(Tx("%1 von %2 Kopien haben hier geschrieben (%3).",
                    {QString::number(q.written), QString::number(results.copies),
                     ShareText(q.written, results.copies, table)})),
             f.textH);
        constexpr int perRow = 3;
        const double cellW = (pg.width - (perRow - 1) * pg.gap) / perRow;
        const double cellH = CellHeight();
        int inRow = 0;
        std::vector<QString> typed;
        // Values that yield no picture are gathered as typed answers and listed after the
        // pictures.
        for (const QString &value : q.samples) {
            const QImage picture = SamplePicture(value);
            if (picture.isNull()) {
                typed.push_back(value);
                continue;
            }
            // Each new row of pictures gets half a gap above it and may start a page of its own.
            if (inRow == 0) {
                pg.y += pg.gap / 2;
                pg.Need(cellH);
            }
            // Scaled to fit the cell while keeping its aspect ratio, then centred in it.
            const QSizeF size = QSizeF(picture.size()).scaled(QSizeF(cellW, cellH), Qt::KeepAspectRatio);
            const QRectF cell(pg.left + inRow * (cellW + pg.gap), pg.y, cellW, cellH);
            QRectF place(QPointF(0, 0), size);
            place.moveCenter(cell.center());
            // A cut-out of the paper, on white whatever the page's ground.
            p.fillRect(cell, Qt::white);
            p.drawImage(place, picture);
            p.setPen(QPen(f.textColor, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(cell);
            if (++inRow == perRow) {
                inRow = 0;
                pg.y += cellH;
            }
        }
        // A last, partly filled row still takes a cell's full height.
        if (inRow > 0)
            pg.y += cellH;
        if (!q.samples.empty())
            pg.y += pg.gap / 2;
        // Short typed answers three to a line, in the columns of the
        // pictures; one a line when one of them is longer.
        p.setFont(f.text);
        p.setPen(f.textColor);
        const QFontMetricsF metrics(f.text, &pg.writer);
        QStringList said;
        double widest = 0;
        for (const QString &value : typed) {
            said << Say(Tx("„%1“", {value.simplified()}));
            widest = std::max(widest, metrics.horizontalAdvance(said.back()));
        }
        // Example: if every quoted answer is at most cellW wide, three go on a line; one wider
        // answer puts them all one per full-width line.
        const int columns = widest <= cellW ? perRow : 1;
        const double columnW = columns == 1 ? pg.width : cellW;
        for (int i = 0; i < int(said.size()); ++i) {
            const int column = i % columns;
            if (column == 0)
                pg.Need(f.textH);
            p.drawText(QRectF(pg.left + column * (cellW + pg.gap), pg.y, columnW, f.textH),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       metrics.elidedText(said[i], Qt::ElideRight, columnW));
            // The cursor moves down after a line's last column or after the last answer.
            if (column == columns - 1 || i + 1 == int(said.size()))
                pg.y += f.textH;
        }
        // Copies that wrote beyond the listed samples, pictures and typed answers alike.
        const int rest = q.written - int(q.samples.size());
        if (rest > 0)
            Line(f.text, f.textColor, Say(Tx("und %1 weitere", {QString::number(rest)})), f.textH);
    }

    // The picture a value names, relative to the table's folder; none for a
    // typed answer or a file that is no picture of a cut-out's size.
    QImage SamplePicture(const QString &value) const
    {
        // A value with a line break is typed text, never a file name.
        if (value.contains(QLatin1Char('\n')))
            return QImage();
        const QFileInfo file(QDir(tableFolder), value);
        if (!file.isFile())
            return QImage();
        QImageReader reader(file.filePath());
        const QSize size = reader.size();
        // The size is read from the header before decoding, so a file over kMaxSamplePixels is
        // never decoded.
        if (!size.isValid() || qint64(size.width()) * size.height() > kMaxSamplePixels)
            return QImage();
        return reader.read();
    }

    TReportPages &pg;
    QPainter &p;
    const TRenderContext &ctx;
    const TLayoutSettings &s;
    const std::vector<TAnswerColumn> &columns;
    const TSurveyResults &results;
    QString tableFolder;
    TTranslation *table;
    TFonts f;
    TChartStyle style;
};

} // namespace

// The report written to `path`; returns its page count, or 0 after setting *error.
int WriteResultReport(const QString &path, const TRenderContext &ctx, const TPageLayout &layout,
                      const QPageLayout &paper, const std::vector<TAnswerColumn> &columns,
                      const TSurveyResults &results, const TReportFacts &facts, const QString &tableFolder,
                      TTranslation *table, TError *error)
{
    // QSaveFile replaces `path` only on commit, so every early return leaves an existing file
    // unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = FileError(path, Tx("Die Datei kann nicht geschrieben werden: %1", {file.errorString()}));
        return 0;
    }
    int pages = 0;
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Formidex"));
        writer.setTitle(TextOf(Tx("Ergebnisse: %1", {ctx.doc->FormName()}), table));
        // The resolution is set before the painter begins and the fonts are measured, so all
        // heights use the layout's dpi.
        writer.setResolution(layout.geometry.dpi);
        writer.setPageLayout(paper);
        QPainter painter;
        if (!painter.begin(&writer)) {
            *error = FileError(path, Tx("Die PDF-Datei konnte nicht geschrieben werden"));
            return 0;
        }
        TPictureCache pictures(ctx.doc->afilename);
        // The page dress is drawn at the printer page's size, the units the geometry and
        // TReportPages work in.
        TPageRenderer dress(ctx, layout, pictures, ctx.printer.width, ctx.printer.height, true);
        TReportPages reportPages(writer, painter, dress, layout.geometry, ctx.printer.width);
        TReportWriter report(reportPages, ctx, layout, columns, results, tableFolder, table);
        report.Title(facts);
        for (const TResultSection &section : results.sections)
            report.Section(section);
        // Read before painter.end(), while reportPages still exists.
        pages = reportPages.Pages();
        painter.end();
    }
    // The commit can still fail, for example on a full disk; the page count is returned only after
    // it succeeds.
    if (!file.commit()) {
        *error = FileError(path, Tx("Die Datei kann nicht geschrieben werden: %1", {file.errorString()}));
        return 0;
    }
    return pages;
}
