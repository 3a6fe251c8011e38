// The tab "Formular erzeugen": the page preview at a zoom, and printing and
// exporting the pages.

#include "gui/preview/previewtab.h"

#include "gui/main/formsession.h"
#include "gui/preview/preview.h"
#include "gui/widgets/controls.h"
#include "layout/previewpages.h"
#include "layout/printjob.h"
#include "scan/scanprint.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int kWheelStep = 20; // pixels per wheel step
constexpr int kPageMargin = 8; // work space left of, above and below the page
// The resolution of the PDF printer that stands in when no printer is installed.
constexpr int kNoPrinterDpi = 600;

QSpinBox *IntSpin(const char *name, const TSpinRange &range, int value, QWidget *parent)
{
    auto *e = new QSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    // The range's bounds and step are cut to int for an integer spin box.
    e->setRange(int(range.minValue), int(range.maxValue));
    e->setSingleStep(int(range.step));
    e->setAlignment(Qt::AlignRight);
    // A typed value outside the range is set to the nearest bound instead of being rejected.
    e->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    e->setValue(value);
    return e;
}

QPageLayout NoPrinterPaper()
{
    QPageLayout paper;
    // A4 paper for the PDF printer used when no printer is installed.
    PaperLayout(QStringLiteral("A4"), &paper);
    return paper;
}

} // namespace

TPreviewTab::TPreviewTab(TFormSession &session, QWidget *parent)
    : QWidget(parent), session(session), preview(std::make_unique<TPreviewPages>())
{
    QWidget *page = this;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("Panel4"));
    auto *row = new QHBoxLayout(bar);
    ZoomEd = IntSpin("ZoomEd", spin::Zoom, 100, bar);
    SeiteEd = IntSpin("SeiteEd", spin::Page, 1, bar);
    row->addWidget(Caption(QStringLiteral("Zoom in %:"), ZoomEd, bar));
    row->addWidget(ZoomEd);
    row->addSpacing(16);
    row->addWidget(Caption(QStringLiteral("Seite:"), SeiteEd, bar));
    row->addWidget(SeiteEd);
    SeiteVonLabel = Named<QLabel>("SeiteVonLabel", bar);
    row->addWidget(SeiteVonLabel);
    row->addSpacing(16);
    GanzeSeiteBtn = Button("GanzeSeiteBtn", QStringLiteral("Ganze Seite"), bar);
    SeitenbreiteBtn = Button("SeitenbreiteBtn", QStringLiteral("Seitenbreite"), bar);
    row->addWidget(GanzeSeiteBtn);
    row->addWidget(SeitenbreiteBtn);
    row->addStretch(1);
    column->addWidget(bar);

    // Lies under the scroll box: it can hold the focus but is never seen.
    KeyEdit = new QLineEdit(page);
    KeyEdit->setObjectName(QStringLiteral("KeyEdit"));
    KeyEdit->setAccessibleName(QStringLiteral("Vorschau"));
    // KeyEdit sits at a spot the scroll box later covers; the raise below keeps it hidden while it
    // still takes the focus.
    KeyEdit->setGeometry(0, 60, 20, 20);

    ScrollBox1 = new QScrollArea(page);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAccessibleName(QStringLiteral("Vorschau"));
    QPalette workSpace = ScrollBox1->palette();
    workSpace.setColor(QPalette::Window, ResolveColor(0xFF00000C));
    ScrollBox1->setPalette(workSpace);
    ScrollBox1->setBackgroundRole(QPalette::Window);
    // The scroll box takes no focus, so the preview's keys go to KeyEdit.
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    // The sheet is bigger than PaintBox1 by the margins, so the page sits on a strip of work
    // space; setWidget adopts the parentless sheet.
    previewSheet = new QWidget;
    previewSheet->setObjectName(QStringLiteral("PreviewSheet"));
    PaintBox1 = new TPreviewBox(previewSheet);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->move(kPageMargin, kPageMargin);
    PaintBox1->SetPaint([this](QPainter &painter, const QRect &part) { PaintPreviewPart(painter, part); });
    ScrollBox1->setWidget(previewSheet);
    column->addWidget(ScrollBox1, 1);
    // KeyEdit was made first and overlaps the scroll box; raising the scroll box puts it on top.
    ScrollBox1->raise();

    connect(ZoomEd, &QSpinBox::valueChanged, this, &TPreviewTab::ZoomEdChange);
    connect(SeiteEd, &QSpinBox::valueChanged, this, &TPreviewTab::SeiteEdChange);
    connect(PaintBox1, &TPreviewBox::clicked, this, &TPreviewTab::PaintBox1Click);
    connect(GanzeSeiteBtn, &QPushButton::clicked, this, &TPreviewTab::GanzeSeiteBtnClick);
    connect(SeitenbreiteBtn, &QPushButton::clicked, this, &TPreviewTab::SeitenbreiteBtnClick);
    // Zoom keys of the desktop, while the preview has the focus.
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence::ZoomIn, [this] { ZoomStep(+1, ScrollBox1->viewport()->rect().center()); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { ZoomStep(+1, ScrollBox1->viewport()->rect().center()); }},
        {QKeySequence::ZoomOut, [this] { ZoomStep(-1, ScrollBox1->viewport()->rect().center()); }},
        {QKeySequence(Qt::CTRL | Qt::Key_0), [this] { ZoomAround(100, ScrollBox1->viewport()->rect().center()); }},
    };
    for (const auto &[key, action] : keys) {
        auto *shortcut = new QShortcut(key, this);
        // The keys act only while the focus is inside this tab, such as on KeyEdit.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    }

    // Whether a printer exists is checked once, when the tab is made.
    printerInstalled = !QPrinterInfo::availablePrinterNames().isEmpty();
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Without a printer, the QPrinter becomes a PDF printer on A4 at 600 dpi, so the preview still
    // has paper to lay the pages out on.
    if (!printerInstalled)
        SetUpPdfPrinter(*printer, NoPrinterPaper(), kNoPrinterDpi);

    connect(&session, &TFormSession::documentReplaced, this, &TPreviewTab::PaintBox1Paint);
    connect(&session, &TFormSession::documentChanged, this, &TPreviewTab::DocumentChanged);
    // An application-wide filter lets eventFilter see wheel events over any widget of the window.
    // The destructor removes it again, so no event reaches a destroyed tab.
    qApp->installEventFilter(this);
}

TPreviewTab::~TPreviewTab() { qApp->removeEventFilter(this); }

TPrinterPage TPreviewTab::CurrentPrinterPage() const { return PrinterPageOf(*printer); }

TRenderContext TPreviewTab::Context() const
{
    // The context points into the session's document, settings and pictures, and carries a copy of
    // the current printer page.
    return TRenderContext{&session.Doc(), &session.Settings(), &session.Pictures(), CurrentPrinterPage()};
}

void TPreviewTab::PaintBox1Paint()
{
    const QSize page = TPreviewPages::PageSize(CurrentPrinterPage(), PaintBox1->logicalDpiX(), ZoomEd->value());
    // The box is the page plus a bottom margin, and the sheet adds the left and top margins. A
    // 595×842 page gives a 595×850 box on a 603×858 sheet.
    const QSize box(page.width(), page.height() + kPageMargin);
    // Resizing happens only when the size changes, but a repaint is always asked for, because the
    // page number or the document may have changed.
    if (PaintBox1->size() != box) {
        PaintBox1->resize(box);
        previewSheet->resize(kPageMargin + box.width(), kPageMargin + box.height());
    }
    PaintBox1->update();
    // The page count is refreshed only while the tab is visible; showEvent calls this method
    // again, so the count catches up when the tab is chosen.
    if (isVisible())
        ShowPageCount();
}

void TPreviewTab::PaintPreviewPart(QPainter &painter, const QRect &exposed)
{
    const int dpi = PaintBox1->logicalDpiX();
    const TRenderContext ctx = Context();
    const QSize size = TPreviewPages::PageSize(ctx.printer, dpi, ZoomEd->value());
    // Only the page is drawn: the exposed rectangle is clipped to the page's size, so the bottom
    // margin strip of the box stays the sheet's colour.
    const QRect part = exposed & QRect(QPoint(0, 0), size);
    if (part.isEmpty())
        return;
    // Only the exposed part of the chosen page is rendered, at screen dpi and zoom; a null image
    // draws nothing.
    const QImage image = preview->DrawPart(ctx, dpi, ZoomEd->value(), SeiteEd->value(), part);
    if (!image.isNull())
        painter.drawImage(part.topLeft(), image);
}

// The preview pages are told the document changed; no repaint is asked for here.
void TPreviewTab::DocumentChanged() { preview->Invalidate(); }

void TPreviewTab::ZoomEdChange() { PaintBox1Paint(); }

void TPreviewTab::SeiteEdChange() { PaintBox1Paint(); }

void TPreviewTab::ShowPageCount()
{
    // An empty layout still counts as one page, so the page box keeps a maximum of at least 1.
    const int pages = std::max(1, preview->PageCount(Context()));
    SeiteEd->setMaximum(pages);
    SeiteVonLabel->setText(
        session.Text(Tx("Seite %1 von %2", {QString::number(SeiteEd->value()), QString::number(pages)})));
}

void TPreviewTab::ZoomAround(int zoom, const QPoint &anchor)
{
    QScrollBar *h = ScrollBox1->horizontalScrollBar(), *v = ScrollBox1->verticalScrollBar();
    const QSize before = PaintBox1->size();
    // The spot of the page under the anchor, as a share of the page.
    const double x = before.width() > 0 ? double(h->value() + anchor.x() - kPageMargin) / before.width() : 0;
    const double y = before.height() > 0 ? double(v->value() + anchor.y() - kPageMargin) / before.height() : 0;
    // setValue fires ZoomEdChange at once, which resizes PaintBox1 before its new size is read. A
    // value the range clamps back to the old zoom fires nothing and leaves the size as it was.
    ZoomEd->setValue(zoom);
    const QSize after = PaintBox1->size();
    // Continuing the example: if the width doubles to 1000, the bar goes to 584+8−200 = 392, which
    // puts the same spot back under the anchor.
    h->setValue(int(x * after.width()) + kPageMargin - anchor.x());
    v->setValue(int(y * after.height()) + kPageMargin - anchor.y());
}

void TPreviewTab::ZoomStep(int steps, const QPoint &anchor)
{
    // One step is the spin box's single step; setValue in ZoomAround clamps the result to the zoom
    // range.
    ZoomAround(ZoomEd->value() + steps * ZoomEd->singleStep(), anchor);
}

int TPreviewTab::FittingZoom(bool wholePage) const
{
    const QSize page = TPreviewPages::PageSize(CurrentPrinterPage(), PaintBox1->logicalDpiX(), 100);
    // Two margins are taken off across and three down, so the page with its margins fits the
    // viewport.
    const QSize room = ScrollBox1->viewport()->size() - QSize(2 * kPageMargin, 3 * kPageMargin);
    // With no page size or no room yet, such as before the first layout, the zoom stays as it is.
    if (page.isEmpty() || room.isEmpty())
        return ZoomEd->value();
    // The page's width alone may need the vertical scroll bar beside it.
    const int width = wholePage ? room.width() : room.width() - ScrollBox1->verticalScrollBar()->sizeHint().width();
    // A viewport 800 wide leaves 784 of room; for a page 794 wide at 100 %, this gives 98.7, cut
    // to 98. The page width without a 15-pixel scroll bar gives 769, that is 96.
    double zoom = 100.0 * width / page.width();
    if (wholePage)
        zoom = std::min(zoom, 100.0 * room.height() / page.height());
    // The cast truncates, so the page never grows past the room. The result is kept at or above
    // the minimum, and setValue clamps it to the maximum.
    return std::max(ZoomEd->minimum(), int(zoom));
}

void TPreviewTab::GanzeSeiteBtnClick() { ZoomEd->setValue(FittingZoom(true)); }

void TPreviewTab::SeitenbreiteBtnClick() { ZoomEd->setValue(FittingZoom(false)); }

void TPreviewTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The tab was chosen: the preview takes the keys and shows the pages as they are now.
    if (event->spontaneous())
        return;
    KeyEdit->setFocus();
    PaintBox1Paint();
}

bool TPreviewTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PaintBox1 && event->type() == QEvent::MouseButtonDblClick) {
        PaintBox1DblClick(static_cast<QMouseEvent *>(event)->position().toPoint());
        // The double click is swallowed so that it only opens the element under the mouse.
        return true;
    }
    if (watched == PaintBox1 && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const TPlacedElement *e = ElementAt(help->pos());
        if (e)
            QToolTip::showText(help->globalPos(), ElementLabel(*e), PaintBox1);
        else
            QToolTip::hideText();
        return true;
    }
    // Other events pass on untouched; the wheel is taken only while the tab is visible.
    if (event->type() != QEvent::Wheel || !isVisible())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Only widgets of this tab's own window are handled, so wheels in other windows, such as
    // dialogs, work as usual.
    if (!widget || widget->window() != window())
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
        // Ctrl zooms around the mouse, one step a notch.
        zoomRest += wheel->angleDelta().y();
        const QPoint mouse = ScrollBox1->viewport()->mapFromGlobal(wheel->globalPosition().toPoint());
        for (; zoomRest <= -120; zoomRest += 120)
            ZoomStep(-1, mouse);
        for (; zoomRest >= 120; zoomRest -= 120)
            ZoomStep(+1, mouse);
        return true;
    }
    // On the preview the wheel moves the page whatever lies under the mouse,
    // the zoom and page boxes included.
    wheelRest += wheel->angleDelta().y();
    // A negative delta rolls down, so the page moves down.
    for (; wheelRest <= -120; wheelRest += 120)
        FormMouseWheelDown();
    for (; wheelRest >= 120; wheelRest -= 120)
        FormMouseWheelUp();
    return true;
}

void TPreviewTab::PaintBox1Click() { KeyEdit->setFocus(); }

const TPlacedElement *TPreviewTab::ElementAt(const QPoint &point)
{
    // The hit test uses the zoom and page that are shown now.
    return preview->ElementAt(Context(), PaintBox1->logicalDpiX(), ZoomEd->value(), SeiteEd->value(), point);
}

void TPreviewTab::PaintBox1DblClick(const QPoint &point)
{
    if (const TPlacedElement *e = ElementAt(point))
        session.RequestField(e->category, e->type == TElementType::Field ? e->field : -1);
}

QString TPreviewTab::ElementLabel(const TPlacedElement &element) const
{
    const KatRec *kat = session.Doc().Kat(element.category);
    // A field's name comes from its category's list by the field index; any other element shows
    // the category's name.
    const char16_t *name =
        element.type == TElementType::Field ? kat->prods->At(uint32_t(element.field))->name : kat->name;
    // A label of several lines reads as one line in a tip.
    return name ? QString::fromUtf16(name).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) : QString();
}

void TPreviewTab::FormMouseWheelDown()
{
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() + kWheelStep);
}

void TPreviewTab::FormMouseWheelUp()
{
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() - kWheelStep);
}

QCheckBox *TPreviewTab::ScannableCheck(QWidget *parent)
{
    const QString text = session.Text(Tx("Lesbar für Scanner"));
    QCheckBox *check = Check("LesbarCheck", text, parent);
    check->setAccessibleName(text);
    check->setChecked(scannable);
    return check;
}

QString TPreviewTab::AskPdfName(bool *readable)
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("PdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Qt's own dialog: a desktop's dialog takes no check box of ours.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QCheckBox *check = ScannableCheck(&dialog);
    // The check box goes into a new row under Qt's dialog grid, spanning all its columns. If the
    // layout is not a grid, no check box is added and the previous choice stays.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(check, grid->rowCount(), 0, 1, grid->columnCount());
    if (!session.Doc().afilename.isEmpty())
        dialog.selectFile(QFileInfo(session.Doc().afilename).completeBaseName() + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    *readable = check->isChecked();
    return dialog.selectedFiles().first();
}

bool TPreviewTab::PrintInto(QPrinter &target)
{
    const QString title = session.Message(msgPrintFormTitle);
    // A print system that makes the copies itself makes them alike: no
    // copy numbers in the codes.
    const TPrintOverlay overlay = ScannableOverlay(session.Doc(), 0);
    TError error;
    // The overlay is passed only when scannable is set; the local stays valid through the call.
    const int pages = PrintForm(target, Context(), title, nullptr, scannable ? &overlay : nullptr, &error);
    if (error.Failed()) {
        ShowError(title, error);
        return false;
    }
    // Success needs at least one page and a printer not in error; anything else gets a message
    // that names the printer.
    if (pages > 0 && target.printerState() != QPrinter::Error)
        return true;
    ShowError(title, FileError(target.printerName(), Tx("Der Druckauftrag konnte nicht gestartet werden")));
    return false;
}

bool TPreviewTab::ExportPdf(TPdfKind kind)
{
    // The dialog starts from the current choice, and a cancel leaves scannable as it was.
    bool readable = scannable;
    const QString name = AskPdfName(&readable);
    if (name.isEmpty())
        return false;
    scannable = readable;
    // The preview's paper and resolution, so the file shows the pages as previewed.
    const QString title = session.Message(msgPrintFormTitle);
    const TPrintOverlay overlay = ScannableOverlay(session.Doc(), 0);
    TError error;
    // The file is laid out like the preview, on the printer's paper at its resolution; a result of
    // no pages shows the error filled in by PrintPdfFile.
    if (PrintPdfFile(name, Context(), printer->pageLayout(), printer->resolution(), kind, &error,
                     scannable ? &overlay : nullptr) > 0)
        return true;
    ShowError(title, error);
    return false;
}

void TPreviewTab::DruckenBtnClick()
{
    // Without a printer, the print button exports a plain PDF instead.
    if (!printerInstalled) {
        ExportPdf(TPdfKind::Plain);
        return;
    }
    // Every page once, whatever the print dialog chose last time.
    printer->setPrintRange(QPrinter::AllPages);
    printer->setCopyCount(1);
    PrintInto(*printer);
}

void TPreviewTab::Drucken1Click()
{
    QPrintDialog dialog(printer.get(), this);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintCurrentPage);
    // The range the dialog offers runs from 1 to the preview's page count, and at least to 1.
    dialog.setMinMax(1, std::max(1, preview->PageCount(Context())));
    // A tab of the dialog's options of its own.
    auto *options = new QWidget;
    options->setObjectName(QStringLiteral("ScannerTab"));
    options->setWindowTitle(session.Text(Tx("Scanner")));
    auto *column = new QVBoxLayout(options);
    QCheckBox *readable = ScannableCheck(options);
    // The check box starts from the current choice, which is stored only when the dialog is
    // accepted.
    column->addWidget(readable);
    column->addStretch();
    dialog.setOptionTabs({options});
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The dialog may have chosen another printer or paper: the preview follows.
    PaintBox1Paint();
    if (!accepted)
        return;
    scannable = readable->isChecked();
    // "Current page" becomes a one-page range of the page shown in SeiteEd: with page 3 shown,
    // from 3 to 3.
    if (printer->printRange() == QPrinter::CurrentPage) {
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(SeiteEd->value(), SeiteEd->value());
    }
    PrintInto(*printer);
}

void TPreviewTab::AlsPDFexportieren1Click() { ExportPdf(TPdfKind::Plain); }

void TPreviewTab::AlsausfuellbaresPDFexportieren1Click() { ExportPdf(TPdfKind::Fillable); }

void TPreviewTab::Druckereinrichten1Click()
{
    // With a printer, the print dialog offers only print-to-file as an option; without one, page
    // setup changes the PDF printer's paper.
    if (printerInstalled) {
        QPrintDialog dialog(printer.get(), this);
        dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
        dialog.setOptions(QAbstractPrintDialog::PrintToFile);
        dialog.exec();
    } else {
        QPageSetupDialog dialog(printer.get(), this);
        dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
        dialog.exec();
    }
    // Another printer or paper lays the pages out anew.
    PaintBox1Paint();
}

void TPreviewTab::ShowError(const QString &title, const TError &error)
{
    // Describe turns the error into text of the interface language.
    QMessageBox::critical(this, title, session.Describe(error), QMessageBox::Ok);
}
