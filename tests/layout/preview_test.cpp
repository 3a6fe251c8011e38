// The preview in the window draws the pages as --export-png does, whatever
// part of the page the scroll box exposes.

#include "core/mainwindow.h"
#include "layout/exportcommands.h"
#include "layout/preview.h"
#include "layout/printjob.h"
#include "tests/core/windowfixture.h"

#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

// Compares the window's preview with the pages written by the PNG export, and checks the preview
// box's geometry at several zooms.
class PreviewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void previewEqualsExportPng_data();
    void previewEqualsExportPng();
    void previewBoxFollowsZoomWithMargins();
};

// Test mode keeps standard paths away from the user's own. The export always uses A4 at 600 dpi,
// so with a printer installed the two page sizes would differ.
void PreviewTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // The export takes A4 at 600 dpi, the preview the current printer's page.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("a printer is installed: the preview follows its page, not the export's A4");
}

void PreviewTest::previewEqualsExportPng_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("page");
    QTest::newRow("zoom 100") << 100 << 1;
    QTest::newRow("zoom 400") << 400 << 1;
    QTest::newRow("zoom 400, page 2") << 400 << 2;
}

void PreviewTest::previewEqualsExportPng()
{
    QFETCH(int, zoom);
    QFETCH(int, page);
    TWindowFixture f;
    TMainForm &w = f.Window();
    const QString sample = f.SampleCopy();
    QVERIFY(w.OpenFileWithName(sample));
    w.PageControl1->setCurrentIndex(2);
    w.ZoomEd->setValue(zoom);
    w.SeiteEd->setValue(page);
    // The export is run at the paint box's logical dpi, so both images have the same pixel size.
    const int dpi = w.PaintBox1->logicalDpiX();

    const QString prefix = f.Path("export");
    QCOMPARE(CmdExportPng({prefix, sample, "--page", QString::number(page), "--zoom", QString::number(zoom), "--dpi",
                           QString::number(dpi)}),
             0);
    const QImage expected = QImage(QString("%1-%2.png").arg(prefix).arg(page)).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!expected.isNull());
    // The paint box is 8 pixels taller than the exported page.
    QCOMPARE(w.PaintBox1->size(), QSize(expected.width(), expected.height() + 8));

    // The page as the scroll box shows it, viewport by viewport.
    const QSize view = w.ScrollBox1->viewport()->size();
    for (int y = 0; y < expected.height(); y += view.height()) {
        for (int x = 0; x < expected.width(); x += view.width()) {
            // Intersecting with the image rectangle trims the last column and row of parts to the
            // page's edge.
            const QRect part = QRect(QPoint(x, y), view) & expected.rect();
            const QImage shown = w.PaintBox1->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown.size(), part.size());
            const QImage want = expected.copy(part);
            if (shown != want) {
                // On a mismatch, the shown part is saved before failing so it can be inspected.
                shown.save(f.Path("shown.png"));
                QFAIL(qPrintable(QString("part %1,%2 %3x%4 differs").arg(x).arg(y).arg(part.width()).arg(part.height())));
            }
        }
    }
}

void PreviewTest::previewBoxFollowsZoomWithMargins()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    w.PageControl1->setCurrentIndex(2);
    const int dpi = w.PaintBox1->logicalDpiX();
    QPageLayout a4;
    QVERIFY(PaperLayout("A4", &a4));
    const TPrinterPage printer = PaperPage(a4, 600); // no printer: A4 at 600 dpi
    for (int zoom : {100, 200, 1000}) {
        w.ZoomEd->setValue(zoom);
        // The size is computed in double and truncated to int, matching the paint box's integer
        // geometry.
        const int W = int(double(printer.width * dpi) / 600 * zoom / 100);
        const int H = int(double(printer.height * dpi) / 600 * zoom / 100);
        // The page sits 8 pixels in from the top left, and the scrolled widget adds 8 pixels to
        // the width and 16 to the height.
        QCOMPARE(w.PaintBox1->geometry(), QRect(8, 8, W, H + 8));
        QCOMPARE(w.ScrollBox1->widget()->size(), QSize(W + 8, H + 16));
    }
    // The largest page scrolls to its end.
    QScrollBar *bar = w.ScrollBox1->verticalScrollBar();
    bar->setValue(bar->maximum());
    // At the largest zoom, the scroll range is exactly the content height minus the viewport
    // height, so the page's end can be reached.
    QCOMPARE(bar->maximum(), w.ScrollBox1->widget()->height() - w.ScrollBox1->viewport()->height());
}

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
