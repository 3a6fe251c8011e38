// The yardstick of the PDF export: Qt's PDF engine drawing the primitives of
// a long form's pages without the designer around it. Each page of A4 at
// 600 dpi gets a silver page, a header and a footer band with their texts,
// and 13 bordered boxes of 18 cm x 2 cm with a label, as the export of
// bench/export-compare's form draws them.
//
// minimalpdf OUT.pdf [PAGES]   (1,001 pages unless given)

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: minimalpdf OUT.pdf [PAGES]\n", stderr);
        return 2;
    }
    const int pages = argc > 2 ? std::atoi(argv[2]) : 1001;
    QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const double mm = 600 / 25.4;
    const int W = int(210 * mm), H = int(297 * mm);
    QPainter p(&writer);
    QFont head(QStringLiteral("Liberation Sans"), 20, QFont::Bold);
    QFont foot(QStringLiteral("Liberation Sans"), 8, QFont::Bold);
    QFont label(QStringLiteral("Liberation Sans"), 6);
    const QPen border(Qt::black, 0.3 * mm, Qt::SolidLine, Qt::FlatCap);
    int field = 0;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        p.fillRect(QRect(0, 0, W, H), QColor(0xC0, 0xC0, 0xC0));
        p.fillRect(QRect(0, 0, W, int(17 * mm)), QColor(0, 0, 0x80));
        p.setPen(Qt::white);
        p.setFont(head);
        p.drawText(QPointF(5 * mm, 11 * mm), QStringLiteral("Velmora GbR Formidex 1.0"));
        p.fillRect(QRect(0, H - int(12 * mm), W, int(12 * mm)), QColor(0, 0, 0x80));
        p.setFont(foot);
        p.drawText(QRectF(0, H - 12 * mm, W - 5 * mm, 12 * mm), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Besuchen Sie uns im Internet unter www.velmora.de  -  %1").arg(page));
        p.setFont(label);
        for (int row = 0; row < 13; ++row) {
            const QRectF box(12 * mm, 20 * mm + row * 20 * mm, 180 * mm, 20 * mm);
            p.fillRect(box, Qt::white);
            p.setPen(border);
            p.drawRect(box);
            p.setPen(Qt::black);
            p.drawText(box.topLeft() + QPointF(3 * mm, 4 * mm), QStringLiteral("Feld %1").arg(field++));
        }
    }
    return p.end() ? 0 : 1;
}
