#pragma once
// The tab "Formular erzeugen": the page preview (PaintBox1 in ScrollBox1)
// at the zoom of ZoomEd, page SeiteEd, and the printer the pages are laid
// out for, with printing and the PDF exports.

#include "core/error.h"
#include "layout/renderer.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QPrinter;
class QScrollArea;
class QSpinBox;
class TFormSession;
class TPreviewBox;
class TPreviewPages;

enum class TPdfKind;

class TPreviewTab : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewTab(TFormSession &session, QWidget *parent = nullptr);
    ~TPreviewTab() override;

    // The commands of the menu "Datei" and the button bar.
    // "Drucken": every page, once. "Drucken...": what the print dialog says.
    void DruckenBtnClick();
    void Drucken1Click();
    void Druckereinrichten1Click();
    void AlsPDFexportieren1Click();
    void AlsausfuellbaresPDFexportieren1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PaintBox1Paint();
    void PaintPreviewPart(QPainter &painter, const QRect &part);
    void DocumentChanged();
    void ZoomEdChange();
    void SeiteEdChange();
    // "Seite n von N", and the page box bounded to the pages there are.
    void ShowPageCount();
    // A new zoom that keeps `anchor` (a point of the scroll box's viewport)
    // over the same spot of the page.
    void ZoomAround(int zoom, const QPoint &anchor);
    // One step of the zoom box in or out, around the viewport's centre or the mouse.
    void ZoomStep(int steps, const QPoint &anchor);
    // The zoom at which the whole page, or its width, fits the scroll box.
    void GanzeSeiteBtnClick();
    void SeitenbreiteBtnClick();
    int FittingZoom(bool wholePage) const;
    // The field or heading under `point` of PaintBox1; nullptr for none.
    const TPlacedElement *ElementAt(const QPoint &point);
    // A double click shows that field in "Felder"; hovering names it.
    void PaintBox1DblClick(const QPoint &point);
    QString ElementLabel(const TPlacedElement &element) const;
    void PaintBox1Click();
    void FormMouseWheelDown();
    void FormMouseWheelUp();
    // The current printer's page; A4 at 600 dpi when no printer is installed.
    TPrinterPage CurrentPrinterPage() const;
    TRenderContext Context() const;
    bool PrintInto(QPrinter &printer);
    // "Lesbar für Scanner" for a print or export dialog, set as last chosen.
    QCheckBox *ScannableCheck(QWidget *parent);
    // The file name chosen, empty for none; *readable as "Lesbar für Scanner" was left.
    QString AskPdfName(bool *readable);
    bool ExportPdf(TPdfKind kind);
    // An engine error in words of the interface language, in an error box.
    void ShowError(const QString &title, const TError &error);

    TFormSession &session;
    QSpinBox *ZoomEd, *SeiteEd;
    QLabel *SeiteVonLabel;
    QPushButton *GanzeSeiteBtn, *SeitenbreiteBtn;
    QScrollArea *ScrollBox1;
    TPreviewBox *PaintBox1;
    QLineEdit *KeyEdit;
    QWidget *previewSheet = nullptr; // ScrollBox1's content: PaintBox1 with its margins
    // The current printer, or a PDF writer with A4 at 600 dpi when no
    // printer is installed.
    std::unique_ptr<QPrinter> printer;
    bool printerInstalled = false;
    // "Lesbar für Scanner" as last chosen: marks and page codes on the pages.
    bool scannable = false;
    std::unique_ptr<TPreviewPages> preview;
    int wheelRest = 0; // eighths of a degree not yet turned into a wheel step
    int zoomRest = 0;  // the same for zooming with Ctrl
};
