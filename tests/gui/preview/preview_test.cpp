// The preview in the window draws the pages as --export-png does, whatever
// part of the page the scroll box exposes.

#include "gui/cli/exportcommands.h"
#include "gui/main/formsession.h"
#include "gui/main/mainwindow.h"
#include "gui/preview/preview.h"
#include "layout/previewpages.h"
#include "layout/printjob.h"
#include "layout/startup.h"
#include "scan/pagecode.h"
#include "tests/gui/main/windowfixture.h"
#include "tests/scan/printedpages.h"
#include "tests/testfiles.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest>

// Qt Test runs each private slot below as one test, and a slot ending in _data fills the table of
// rows for the slot of the same name without that suffix.
class PreviewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void previewEqualsExportPng_data();
    void previewEqualsExportPng();
    void previewBoxFollowsZoomWithMargins();
    void pageBoxIsBoundedToThePages();
    void zoomKeysAndWheel();
    void zoomChoicesFitThePage();
    void doubleClickShowsTheFieldInFelder();
    void pdfExport_data();
    void pdfExport();
    void fillableExportFollowsPdfExport();
    void readableForScannersInTheExportAndPrintDialogs();
};

void PreviewTest::initTestCase()
{
    // Test mode sends what QStandardPaths hands out to test locations, so the settings and files
    // the windows write stay out of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    StartUp();
    // The export takes A4 at 600 dpi, the preview the current printer's page.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("a printer is installed: the preview follows its page, not the export's A4");
}

// Each row is one zoom and page. The check below walks the page viewport by viewport, so the
// larger zoom also compares parts beyond the first viewport whenever the page outgrows it.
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
    // Tab 2 of PageControl1 holds the preview.
    Ctl<QTabWidget>(w, "PageControl1")->setCurrentIndex(2);
    Ctl<QSpinBox>(w, "ZoomEd")->setValue(zoom);
    Ctl<QSpinBox>(w, "SeiteEd")->setValue(page);
    // The export is asked for the preview box's own resolution so both draw the same number of
    // pixels.
    const int dpi = Ctl<TPreviewBox>(w, "PaintBox1")->logicalDpiX();

    const QString prefix = f.Path("export");
    // The export writes one PNG per page, named after the prefix and page number, and a result of
    // 0 counts as success.
    QCOMPARE(CmdExportPng({prefix, sample, "--page", QString::number(page), "--zoom", QString::number(zoom), "--dpi",
                           QString::number(dpi)}),
             0);
    // Both images are brought to RGB32 before they are compared, so only their pixels can differ.
    const QImage expected = QImage(QString("%1-%2.png").arg(prefix).arg(page)).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!expected.isNull());
    // The preview box is 8 pixels taller than the page it draws, and only the page's own rectangle
    // is compared below.
    QCOMPARE(Ctl<TPreviewBox>(w, "PaintBox1")->size(), QSize(expected.width(), expected.height() + 8));

    // The page as the scroll box shows it, viewport by viewport.
    const QSize view = Ctl<QScrollArea>(w, "ScrollBox1")->viewport()->size();
    // Example: a 1000 x 1400 page in a 400 x 300 viewport is grabbed at x = 0, 400, 800 and y = 0,
    // 300, ... 1200, and the last column and row are cut short by the intersection below.
    for (int y = 0; y < expected.height(); y += view.height()) {
        for (int x = 0; x < expected.width(); x += view.width()) {
            const QRect part = QRect(QPoint(x, y), view) & expected.rect();
            const QImage shown =
                Ctl<TPreviewBox>(w, "PaintBox1")->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown.size(), part.size());
            const QImage want = expected.copy(part);
            // On a mismatch the part shown is saved beside the export before the test fails, and
            // the message names where the part lies and how large it is.
            if (shown != want) {
                shown.save(f.Path("shown.png"));
                QFAIL(
                    qPrintable(QString("part %1,%2 %3x%4 differs").arg(x).arg(y).arg(part.width()).arg(part.height())));
            }
        }
    }
}

// No file is opened: the box's size depends only on the page and the zoom.
void PreviewTest::previewBoxFollowsZoomWithMargins()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Ctl<QTabWidget>(w, "PageControl1")->setCurrentIndex(2);
    const int dpi = Ctl<TPreviewBox>(w, "PaintBox1")->logicalDpiX();
    QPageLayout a4;
    QVERIFY(PaperLayout("A4", &a4));
    // With no printer installed (initTestCase skips otherwise), the preview lays out on A4 at 600
    // dpi, the same page built here.
    const TPrinterPage printer = PaperPage(a4, 600); // no printer: A4 at 600 dpi
    for (int zoom : {100, 200, 1000}) {
        Ctl<QSpinBox>(w, "ZoomEd")->setValue(zoom);
        // Page pixels at 600 dpi are scaled to the screen's dpi and then by the zoom, and
        // truncated. Example: 4800 pixels at 96 dpi and zoom 200 give 4800 * 96 / 600 * 2 = 1536.
        const int W = int(double(printer.width * dpi) / 600 * zoom / 100);
        const int H = int(double(printer.height * dpi) / 600 * zoom / 100);
        // The box sits 8 pixels in from the left and top and is 8 pixels taller than the page, so
        // the scrolled widget ends exactly at the box's right edge and 8 pixels below its bottom.
        QCOMPARE(Ctl<TPreviewBox>(w, "PaintBox1")->geometry(), QRect(8, 8, W, H + 8));
        QCOMPARE(Ctl<QScrollArea>(w, "ScrollBox1")->widget()->size(), QSize(W + 8, H + 16));
    }
    // The largest page scrolls to its end.
    QScrollBar *bar = Ctl<QScrollArea>(w, "ScrollBox1")->verticalScrollBar();
    // Measured at zoom 1000, the last value set.
    bar->setValue(bar->maximum());
    // The scroll range must be the content height less the viewport's, so the last rows of the
    // page can be reached.
    QCOMPARE(bar->maximum(), Ctl<QScrollArea>(w, "ScrollBox1")->widget()->height() -
                                 Ctl<QScrollArea>(w, "ScrollBox1")->viewport()->height());
}

// The sample on the preview tab: two pages.
static TMainForm &ShowSample(TWindowFixture &f)
{
    TMainForm &w = f.Window();
    // A fixed size gives the fitting and scrolling checks a known viewport.
    w.resize(900, 700);
    if (!w.OpenFileWithName(f.SampleCopy()))
        qFatal("the sample does not open");
    Ctl<QTabWidget>(w, "PageControl1")->setCurrentIndex(2);
    // Lets pending layout and resize events run before the tests read sizes.
    QCoreApplication::processEvents();
    return w;
}

void PreviewTest::pageBoxIsBoundedToThePages()
{
    TWindowFixture f;
    TMainForm &w = ShowSample(f);
    QSpinBox *page = Ctl<QSpinBox>(w, "SeiteEd");
    QLabel *count = Ctl<QLabel>(w, "SeiteVonLabel");
    // The sample has two pages, so the page box stops at 2.
    QCOMPARE(page->maximum(), 2);
    QCOMPARE(count->text(), QStringLiteral("Seite 1 von 2"));
    // QSpinBox clamps a value above its maximum, so 5 becomes 2 and the label follows.
    page->setValue(5);
    QCOMPARE(page->value(), 2);
    QCOMPARE(count->text(), QStringLiteral("Seite 2 von 2"));
    // Another zoom lays the form out again; the count follows what is drawn.
    Ctl<QSpinBox>(w, "ZoomEd")->setValue(50);
    QCOMPARE(count->text(), QStringLiteral("Seite 2 von 2"));
}

void PreviewTest::zoomKeysAndWheel()
{
    TWindowFixture f;
    TMainForm &w = ShowSample(f);
    QSpinBox *zoom = Ctl<QSpinBox>(w, "ZoomEd");
    QLineEdit *keys = Ctl<QLineEdit>(w, "KeyEdit");
    // The shortcuts must act while a line edit holds the focus.
    keys->setFocus();
    QTest::keyClick(keys, Qt::Key_Plus, Qt::ControlModifier);
    // Each Ctrl+Plus or Ctrl+Minus moves the zoom by 10 (100, 110, then 90 after two steps down),
    // and Ctrl+0 goes back to 100.
    QCOMPARE(zoom->value(), 110);
    QTest::keyClick(keys, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(keys, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(zoom->value(), 90);
    QTest::keyClick(keys, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(zoom->value(), 100);

    // Ctrl and the wheel zoom and keep the spot under the mouse where it was;
    // the wheel alone scrolls.
    QScrollArea *box = Ctl<QScrollArea>(w, "ScrollBox1");
    QWidget *view = box->viewport();
    const QPoint mouse(view->width() / 2, view->height() / 3);
    // The spot is given as a fraction of the box, after taking off its 8-pixel offset. Example:
    // scroll 300, mouse y 200, box height 2000 give (300 + 200 - 8) / 2000 = 0.246.
    const auto spotUnderMouse = [&] {
        return QPointF(
            double(box->horizontalScrollBar()->value() + mouse.x() - 8) / Ctl<TPreviewBox>(w, "PaintBox1")->width(),
            double(box->verticalScrollBar()->value() + mouse.y() - 8) / Ctl<TPreviewBox>(w, "PaintBox1")->height());
    };
    // Zoomed in far enough that both ways scroll, so the spot can stay.
    zoom->setValue(200);
    box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->maximum() / 2);
    // Starting at 300 also leaves room above, so the plain wheel further down has somewhere to
    // scroll.
    box->verticalScrollBar()->setValue(300);
    const QPointF before = spotUnderMouse();
    const auto wheel = [&](Qt::KeyboardModifiers modifiers) {
        // An angle delta of (0, 120) is one notch of the wheel turned away from the user.
        QWheelEvent event(mouse, view->mapToGlobal(mouse), QPoint(), QPoint(0, 120), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    };
    wheel(Qt::ControlModifier);
    // One notch with Ctrl adds the same 10 as Ctrl+Plus.
    QCOMPARE(zoom->value(), 210);
    const QPointF after = spotUnderMouse();
    // The spot may move by under 1 percent of the box in each direction.
    QVERIFY2(qAbs(after.x() - before.x()) < 0.01 && qAbs(after.y() - before.y()) < 0.01,
             qPrintable(
                 QStringLiteral("%1,%2 moved to %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
    const int scrolled = box->verticalScrollBar()->value();
    wheel(Qt::NoModifier);
    QCOMPARE(zoom->value(), 210);
    // Without Ctrl the same notch leaves the zoom alone and scrolls up, so the vertical value
    // falls.
    QVERIFY(box->verticalScrollBar()->value() < scrolled);
}

void PreviewTest::zoomChoicesFitThePage()
{
    TWindowFixture f;
    TMainForm &w = ShowSample(f);
    QSpinBox *zoom = Ctl<QSpinBox>(w, "ZoomEd");
    QScrollArea *box = Ctl<QScrollArea>(w, "ScrollBox1");
    TPreviewBox *page = Ctl<TPreviewBox>(w, "PaintBox1");
    // Starting at 400 forces the whole-page choice to shrink the page.
    zoom->setValue(400);
    Ctl<QPushButton>(w, "GanzeSeiteBtn")->click();
    QCoreApplication::processEvents();
    QVERIFY(zoom->value() < 400);
    // The whole page is in view, and one step more would not be.
    QVERIFY(page->width() + 16 <= box->viewport()->width());
    QVERIFY(page->height() + 16 <= box->viewport()->height());
    // A vertical scroll bar may remain only when it scrolls no more than 16 pixels.
    QVERIFY(!box->verticalScrollBar()->isVisible() || box->verticalScrollBar()->maximum() <= 16);
    const int whole = zoom->value();
    Ctl<QPushButton>(w, "SeitenbreiteBtn")->click();
    QCoreApplication::processEvents();
    // The width fills the view beside the scroll bar it now needs.
    QVERIFY(zoom->value() > whole);
    QVERIFY(page->width() + 16 <= box->viewport()->width());
    // The page plus its margin must come within 40 pixels of the viewport's width, so the width is
    // filled and not merely fitted.
    QVERIFY(page->width() + 16 + 40 > box->viewport()->width());
    // At page width nothing may scroll sideways.
    QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
}

// The centre of the element of category `kat`, field `field` (-1: its
// heading) on page 1, in pixels of the preview at `zoom`, from a layout of
// the window's document made here.
static QPoint CentreOf(TMainForm &w, int kat, int field, int zoom)
{
    // The layout is rebuilt on A4 at 600 dpi, the page the preview uses with no printer, so its
    // positions match what the window draws.
    QPageLayout a4;
    PaperLayout("A4", &a4);
    TFormSession &s = w.Session();
    const TRenderContext ctx{&s.Doc(), &s.Settings(), &s.Pictures(), PaperPage(a4, 600)};
    TPreviewPages pages;
    const TPageLayout &layout = pages.Layout(ctx);
    // Turns layout pixels at 600 dpi into preview pixels at the given zoom, as in
    // previewBoxFollowsZoomWithMargins.
    const double scale = double(Ctl<TPreviewBox>(w, "PaintBox1")->logicalDpiX()) / 600 * zoom / 100;
    // The elements of page 1 run from pageStart[0] up to pageStart[1].
    for (size_t i = layout.pageStart[0]; i < layout.pageStart[1]; ++i) {
        const TPlacedElement &e = layout.elements[i];
        const bool heading = field < 0 && e.type == TElementType::Heading;
        if (e.category == kat && (heading || (e.type == TElementType::Field && e.field == field))) {
            const double h = heading ? e.T : e.h;
            // A field is hit at the centre of its box. A heading is hit 40 layout pixels in from
            // the left, at half the height taken from its T.
            return QPoint(int((heading ? 40 : e.x + e.w / 2) * scale), int((e.y + h / 2) * scale));
        }
    }
    // A point that hits no element would make every check that follows meaningless, so a missing
    // one ends the program.
    qFatal("no such element on page 1");
}

void PreviewTest::doubleClickShowsTheFieldInFelder()
{
    TWindowFixture f;
    TMainForm &w = ShowSample(f);
    Ctl<QSpinBox>(w, "ZoomEd")->setValue(150);
    TPreviewBox *box = Ctl<TPreviewBox>(w, "PaintBox1");
    QTabWidget *tabs = Ctl<QTabWidget>(w, "PageControl1");
    struct Case {
        int kat, field;
        const char *tip;
    };
    // "Nachname" of the contact data, then the heading of the second category.
    for (const Case &c : {Case{0, 1, "Nachname"}, Case{1, -1, "Wie haben Sie uns gefunden?"}}) {
        // Each pass goes back to the preview, since the double click before it switched to the
        // field tab.
        tabs->setCurrentIndex(2);
        const QPoint at = CentreOf(w, c.kat, c.field, 150);
        // The tooltip must name the element under the point, which shows the point really hits it
        // before the double click.
        QHelpEvent tip(QEvent::ToolTip, at, box->mapToGlobal(at));
        QApplication::sendEvent(box, &tip);
        // QTRY_COMPARE waits, since a tooltip appears only once the event loop has run.
        QTRY_COMPARE(QToolTip::text(), QString::fromUtf8(c.tip));
        QTest::mouseDClick(box, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(SelectedKat(w), c.kat);
        // A heading selects its category and no field.
        QCOMPARE(SelectedProds(w), c.field < 0 ? QList<int>{} : QList<int>{c.field});
    }
    // Beside every field and heading, a double click changes nothing.
    tabs->setCurrentIndex(2);
    // Two pixels in from the box's left edge lies beside every element, so the tab stays on the
    // preview.
    QTest::mouseDClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(2, box->height() / 2));
    QCOMPARE(tabs->currentIndex(), 2);
}

// Each of the three ways of writing a PDF runs once into a folder that exists and once into a
// subfolder that is never created.
void PreviewTest::pdfExport_data()
{
    // "Drucken" without a printer, "Als PDF exportieren..." or "Als ausfüllbares PDF exportieren..."
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("writable");
    QTest::newRow("export") << "export" << true;
    QTest::newRow("print without a printer") << "print" << true;
    QTest::newRow("fillable export") << "fillable" << true;
    QTest::newRow("export into a missing folder") << "export" << false;
    QTest::newRow("print into a missing folder") << "print" << false;
    QTest::newRow("fillable export into a missing folder") << "fillable" << false;
}

void PreviewTest::pdfExport()
{
    QFETCH(QString, how);
    QFETCH(bool, writable);
    TWindowFixture f;
    TMainForm &w = f.Window();
    QVERIFY(w.OpenFileWithName(f.SampleCopy()));
    // "fehlt" is never created, so writing the unwritable rows fails.
    const QString pdf = writable ? f.Path("formular.pdf") : f.Path("fehlt/formular.pdf");
    TMessageSeen error;
    TModalScript script;
    script.Then([pdf](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        QCOMPARE(files->nameFilters(), QStringList("PDF (*.pdf)"));
        files->selectFile(pdf);
        // The missing folder is refused by the dialog itself; the name is
        // taken as typed, as a dialog of the desktop may pass it on.
        QMetaObject::invokeMethod(files, "done", Qt::QueuedConnection, Q_ARG(int, QDialog::Accepted));
    });
    if (!writable)
        script.Then(Answer(QMessageBox::Ok, &error));
    if (how == "print")
        Ctl<QPushButton>(w, "DruckenBtn")->click();
    else if (how == "export")
        Ctl<QAction>(w, "AlsPDFexportieren1")->trigger();
    else
        Ctl<QAction>(w, "AlsausfuellbaresPDFexportieren1")->trigger();
    WaitFor(script);
    QCOMPARE(script.Unexpected(), 0);
    if (writable) {
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Every PDF file begins with "%PDF".
        QVERIFY(bytes.startsWith("%PDF"));
        QCOMPARE(PdfPages(pdf), 2);
        // The sample's 26 field boxes, each a widget of the form.
        QCOMPARE(bytes.count("/AcroForm"), how == "fillable" ? 1 : 0);
        static const QRegularExpression widget("/Subtype\\s*/Widget");
        // The pattern allows any whitespace between the two names.
        QCOMPARE(QString::fromLatin1(bytes).count(widget), how == "fillable" ? 26 : 0);
    } else {
        QCOMPARE(error.icon, QMessageBox::Critical);
        QCOMPARE(error.title, QStringLiteral("Formular drucken"));
        // file name: reason
        const QString named = "fehlt/formular.pdf: ";
        QVERIFY2(error.text.contains(named), qPrintable(error.text));
        // The text must not stop at the file name, so a reason follows the colon.
        QVERIFY2(!error.text.endsWith(named), "the box names a reason");
    }
}

void PreviewTest::fillableExportFollowsPdfExport()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    QMenu *datei = w.menuBar()->findChild<QMenu *>("Datei1");
    QVERIFY(datei);
    const QList<QAction *> items = datei->actions();
    // The indices are of the Datei menu's own actions, separators included.
    const qsizetype pdf = items.indexOf(Ctl<QAction>(w, "AlsPDFexportieren1"));
    QVERIFY(pdf >= 0);
    // value returns null past the end of the list, so a missing item fails the comparison rather
    // than crashing.
    QCOMPARE(items.value(pdf + 1), Ctl<QAction>(w, "AlsausfuellbaresPDFexportieren1"));
    QCOMPARE(Ctl<QAction>(w, "AlsausfuellbaresPDFexportieren1")->objectName(),
             QString("AlsausfuellbaresPDFexportieren1"));
    QCOMPARE(Ctl<QAction>(w, "AlsausfuellbaresPDFexportieren1")->text(),
             QString("Als ausfüllbares PDF exportieren..."));
}

// "Lesbar für Scanner" of a dialog, found as a user finds it.
QCheckBox *ReadableCheck(QWidget *dialog) { return dialog->findChild<QCheckBox *>(QStringLiteral("LesbarCheck")); }

void VerifyNamed(QCheckBox *check)
{
    // Name and accessible name must both read the same, so screen readers announce the box as it
    // is labelled.
    QVERIFY(check);
    QCOMPARE(check->text(), QStringLiteral("Lesbar für Scanner"));
    QCOMPARE(check->accessibleName(), QStringLiteral("Lesbar für Scanner"));
}

// The page code of the first page of a PDF.
std::optional<TPageCode> FirstPageCode(const QString &pdf)
{
    const std::vector<QImage> pages = RenderPdf(pdf, 150);
    // ParsePageCode gives no value when the page carries no readable code; a PDF that renders no
    // pages gives none as well.
    return pages.empty() ? std::nullopt : ParsePageCode(ReadCode(pages.front()));
}

// The print dialog's file, as a user types it in the dialog.
void PrintToFile(QWidget *dialog, const QString &path)
{
    auto *print = qobject_cast<QPrintDialog *>(dialog);
    QVERIFY(print);
    // "filename" is the print dialog's own file field, filled as a user would type it.
    auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    QVERIFY(file);
    file->setText(path);
}

void PreviewTest::readableForScannersInTheExportAndPrintDialogs()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    QVERIFY(w.OpenFileWithName(f.SampleCopy()));
    // The export dialog: not set at first; set, the file gets the codes.
    const QString exported = f.Path("lesbar.pdf");
    // The PDF export's file dialog carries the check box itself, which is why the dialog is cast
    // to QFileDialog when the file is chosen.
    TModalScript exportScript;
    exportScript.Then([exported](QWidget *dialog) {
        QCheckBox *check = ReadableCheck(dialog);
        VerifyNamed(check);
        QVERIFY(!check->isChecked());
        check->click();
        qobject_cast<QFileDialog *>(dialog)->selectFile(exported);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    Ctl<QAction>(w, "AlsPDFexportieren1")->trigger();
    WaitFor(exportScript);
    QCOMPARE(exportScript.Unexpected(), 0);
    QCOMPARE(PdfPages(exported), 2);
    const std::optional<TPageCode> code = FirstPageCode(exported);
    QVERIFY(code.has_value());
    // A coded first page reads page 1 of 2, copy 0.
    QCOMPARE(code->page, 1);
    QCOMPARE(code->pages, 2);
    QCOMPARE(code->copy, 0);

    // The print dialog remembers it; margins too narrow print nothing and say
    // which margin needs how much.
    w.Session().Settings().UntenEd = 2;
    w.Session().Settings().ObenEd = 2;
    w.Session().Settings().LinksEd = w.Session().Settings().RechtsEd = 4;
    // Announces the changed margins so the window takes them up before printing.
    w.Session().AnnounceChanged();
    const QString refused = f.Path("schmal.pdf");
    TMessageSeen error;
    TModalScript refusedScript;
    refusedScript.Then([refused](QWidget *dialog) {
        QCheckBox *check = ReadableCheck(dialog);
        VerifyNamed(check);
        // Still checked from the export, so the setting is shared by both dialogs.
        QVERIFY(check->isChecked());
        PrintToFile(dialog, refused);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    // The refused print must raise exactly one error box after the print dialog.
    refusedScript.Then(Answer(QMessageBox::Ok, &error));
    Ctl<QAction>(w, "Drucken1")->trigger();
    WaitFor(refusedScript);
    QCOMPARE(refusedScript.Unexpected(), 0);
    QCOMPARE(error.icon, QMessageBox::Critical);
    // The message names the margin that is too narrow and the size it needs in millimetres.
    QVERIFY2(error.text.contains(QStringLiteral("Rand zu schmal")), qPrintable(error.text));
    QVERIFY2(error.text.contains(QStringLiteral("mm")), qPrintable(error.text));
    // When refused, nothing is written.
    QVERIFY(!QFile::exists(refused));

    // Unset in the print dialog: the pages print without codes.
    const QString plain = f.Path("ohne.pdf");
    TModalScript plainScript;
    plainScript.Then([plain](QWidget *dialog) {
        QCheckBox *check = ReadableCheck(dialog);
        QVERIFY(check);
        // Clicking unchecks the box that the export checked earlier.
        check->click();
        PrintToFile(dialog, plain);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    Ctl<QAction>(w, "Drucken1")->trigger();
    WaitFor(plainScript);
    QCOMPARE(plainScript.Unexpected(), 0);
    QCOMPARE(PdfPages(plain), 2);
    // Without the check the first page carries no code.
    QVERIFY(!FirstPageCode(plain).has_value());
}

// QTEST_MAIN builds the application object and runs every test slot of the class.
QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
