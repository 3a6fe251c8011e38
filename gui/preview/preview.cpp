// The tab "Formular erzeugen" (the page preview) and printing.

#include "gui/preview/preview.h"

#include "gui/widgets/controls.h"
#include "gui/main/mainwindow.h"
#include "layout/previewpages.h"
#include "layout/printjob.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kWheelStep = 20;   // pixels per wheel step
constexpr int kPageMargin = 8;   // work space left of, above and below the page
constexpr int kNoPrinterDpi = 600;

QSpinBox *IntSpin(const char *name, const TSpinRange &range, int value, QWidget *parent)
{
    auto *e = new QSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setRange(int(range.minValue), int(range.maxValue));
    e->setSingleStep(int(range.step));
    e->setAlignment(Qt::AlignRight);
    e->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    e->setValue(value);
    return e;
}

QPageLayout NoPrinterPaper()
{
    QPageLayout paper;
    PaperLayout(QStringLiteral("A4"), &paper);
    return paper;
}

} // namespace

TPreviewBox::TPreviewBox(QWidget *parent) : QWidget(parent) {}

void TPreviewBox::paintEvent(QPaintEvent *event)
{
    if (!paint)
        return;
    QPainter painter(this);
    paint(painter, event->rect());
}

void TPreviewBox::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    emit clicked();
}

QWidget *TMainForm::CreatePreviewTab()
{
    auto *page = new QWidget;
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
    row->addStretch(1);
    column->addWidget(bar);

    // Lies under the scroll box: it can hold the focus but is never seen.
    KeyEdit = new QLineEdit(page);
    KeyEdit->setObjectName(QStringLiteral("KeyEdit"));
    KeyEdit->setAccessibleName(QStringLiteral("Vorschau"));
    KeyEdit->setGeometry(0, 60, 20, 20);

    ScrollBox1 = new QScrollArea(page);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAccessibleName(QStringLiteral("Vorschau"));
    QPalette workSpace = ScrollBox1->palette();
    workSpace.setColor(QPalette::Window, ResolveColor(0xFF00000C));
    ScrollBox1->setPalette(workSpace);
    ScrollBox1->setBackgroundRole(QPalette::Window);
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    previewSheet = new QWidget;
    previewSheet->setObjectName(QStringLiteral("PreviewSheet"));
    PaintBox1 = new TPreviewBox(previewSheet);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->move(kPageMargin, kPageMargin);
    PaintBox1->paint = [this](QPainter &painter, const QRect &part) { PaintPreviewPart(painter, part); };
    ScrollBox1->setWidget(previewSheet);
    column->addWidget(ScrollBox1, 1);
    ScrollBox1->raise();

    connect(ZoomEd, &QSpinBox::valueChanged, this, &TMainForm::ZoomEdChange);
    connect(SeiteEd, &QSpinBox::valueChanged, this, &TMainForm::SeiteEdChange);
    connect(PaintBox1, &TPreviewBox::clicked, this, &TMainForm::PaintBox1Click);

    printerInstalled = !QPrinterInfo::availablePrinterNames().isEmpty();
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!printerInstalled)
        SetUpPdfPrinter(*printer, NoPrinterPaper(), kNoPrinterDpi);
    return page;
}

TPrinterPage TMainForm::CurrentPrinterPage() const { return PrinterPageOf(*printer); }

TRenderContext TMainForm::Context() const { return TRenderContext{&doc, &settings, &pictures, CurrentPrinterPage()}; }

void TMainForm::PaintBox1Paint()
{
    const QSize page = TPreviewPages::PageSize(CurrentPrinterPage(), PaintBox1->logicalDpiX(), ZoomEd->value());
    const QSize box(page.width(), page.height() + kPageMargin);
    if (PaintBox1->size() != box) {
        PaintBox1->resize(box);
        previewSheet->resize(kPageMargin + box.width(), kPageMargin + box.height());
    }
    PaintBox1->update();
}

void TMainForm::PaintPreviewPart(QPainter &painter, const QRect &exposed)
{
    const int dpi = PaintBox1->logicalDpiX();
    const TRenderContext ctx = Context();
    const QSize size = TPreviewPages::PageSize(ctx.printer, dpi, ZoomEd->value());
    const QRect part = exposed & QRect(QPoint(0, 0), size);
    if (part.isEmpty())
        return;
    const QImage image = preview->DrawPart(ctx, dpi, ZoomEd->value(), SeiteEd->value(), part);
    if (!image.isNull())
        painter.drawImage(part.topLeft(), image);
}

void TMainForm::DocumentChanged() { preview->Invalidate(); }

void TMainForm::ZoomEdChange() { PaintBox1Paint(); }

void TMainForm::SeiteEdChange() { PaintBox1Paint(); }

void TMainForm::PageControl1Change(int index)
{
    if (index != 2)
        return;
    KeyEdit->setFocus();
    PaintBox1Paint();
}

void TMainForm::PaintBox1Click() { KeyEdit->setFocus(); }

void TMainForm::FormMouseWheelDown()
{
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() + kWheelStep);
}

void TMainForm::FormMouseWheelUp()
{
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() - kWheelStep);
}

QString TMainForm::AskPdfName()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("PdfDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (!doc.afilename.isEmpty())
        dialog.selectFile(QFileInfo(doc.afilename).completeBaseName() + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool TMainForm::PrintInto(QPrinter &target)
{
    const QString title = GetMessageText(msgPrintFormTitle);
    const int pages = PrintForm(target, Context(), title);
    if (pages > 0 && target.printerState() != QPrinter::Error)
        return true;
    ShowError(title, FileError(target.printerName(), Tx("Der Druckauftrag konnte nicht gestartet werden")));
    return false;
}

bool TMainForm::ExportPdf(TPdfKind kind)
{
    const QString name = AskPdfName();
    if (name.isEmpty())
        return false;
    // The preview's paper and resolution, so the file shows the pages as previewed.
    const QString title = GetMessageText(msgPrintFormTitle);
    TError error;
    if (PrintPdfFile(name, Context(), printer->pageLayout(), printer->resolution(), title, kind, &error) > 0)
        return true;
    ShowError(title, error);
    return false;
}

void TMainForm::DruckenBtnClick()
{
    if (printerInstalled)
        PrintInto(*printer);
    else
        ExportPdf(TPdfKind::Plain);
}

void TMainForm::AlsPDFexportieren1Click() { ExportPdf(TPdfKind::Plain); }

void TMainForm::AlsausfuellbaresPDFexportieren1Click() { ExportPdf(TPdfKind::Fillable); }

void TMainForm::Druckereinrichten1Click()
{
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
}
