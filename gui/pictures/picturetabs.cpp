// The tabs "Hintergrund" and "Logo": the picture file names, the processing
// of the background, the picture sizes and the two preview panes.

#include "gui/pictures/picturetabs.h"

#include "gui/main/formsession.h"
#include "gui/settings/settingbinding.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/filenameedit.h"
#include "gui/widgets/swatch.h"
#include "layout/pagepictures.h"
#include "pictures/dibkit3.h"
#include "pictures/drawdib.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

// The pane starts at zero size, so the scroll box around it shows no scroll bars until
// PicturePaint sizes it to a picture.
TPicturePane::TPicturePane(const dib *picture, QWidget *parent) : QWidget(parent), picture(picture) { resize(0, 0); }

void TPicturePane::PicturePaint()
{
    if (!HasPicture(*picture))
        return;
    // The pane takes the picture's pixel size, so the scroll box scrolls over the picture at 1:1.
    resize(DibWidth(*picture), DibHeight(*picture));
    update();
}

void TPicturePane::paintEvent(QPaintEvent *)
{
    if (!HasPicture(*picture))
        return;
    QPainter painter(this);
    const int w = DibWidth(*picture), h = DibHeight(*picture);
    // Source and target rectangles are both the whole picture at the same size, so the picture is
    // drawn unscaled at the pane's origin.
    DrawDib(painter, 0, 0, w, h, *picture, 0, 0, w, h);
}

namespace {

// The caption of a file-name box; it names the box's edit field for screen readers.
QLabel *FileCaption(TFilenameEdit *box, QWidget *parent)
{
    QLabel *label = Caption(QStringLiteral("Dateiname:"), box->Edit(), parent);
    // The label's text becomes the edit field's accessible name, so a screen reader reads the
    // field under its caption.
    box->Edit()->setAccessibleName(label->text());
    return label;
}

QScrollArea *PaneBox(const char *name, TPicturePane *pane, QWidget *parent)
{
    auto *box = Named<QScrollArea>(name, parent);
    box->setBackgroundRole(QPalette::Dark);
    box->setWidget(pane);
    // The scroll box keeps the pane at its own size instead of stretching it to the viewport, so
    // the picture's size alone decides the scroll bars.
    box->setWidgetResizable(false);
    return box;
}

// "Breite:" … "cm", "Höhe:" … "cm" and the aspect check box of a picture.
void SizeControls(QGridLayout *grid, int row, const char *width, const char *height, const char *aspect,
                  QWidget *parent)
{
    auto *w = Named<QDoubleSpinBox>(width, parent);
    auto *h = Named<QDoubleSpinBox>(height, parent);
    AddCmRow(grid, row, 0, QStringLiteral("Breite:"), w, parent);
    AddCmRow(grid, row + 1, 0, QStringLiteral("Höhe:"), h, parent);
    // The check box spans three columns below the two size rows, so the controls take rows row …
    // row+2; the logo tab starts at row 1 and so puts its scroll box at row 4.
    grid->addWidget(Check(aspect, QStringLiteral("Seitenverhältnis beibehalten"), parent), row + 2, 0, 1, 3);
}

} // namespace

THintergrundTab::THintergrundTab(TFormSession &session, QWidget *parent) : QWidget(parent), session(session)
{
    QWidget *page = this;
    auto *grid = new QGridLayout(page);

    FilenameEdit2 = Named<TFilenameEdit>("FilenameEdit2", page);
    grid->addWidget(FileCaption(FilenameEdit2, page), 0, 0);
    grid->addWidget(FilenameEdit2, 0, 1, 1, 3);

    auto *colour = Check("BackgroundColorCheck", QStringLiteral("Hintergrundfarbe/Farbverlauf:"), page);
    auto *top = Named<TShape>("Shape5", page);
    auto *bottom = Named<TShape>("Shape6", page);
    // The two swatches have no caption of their own, so these names tell the top and bottom
    // colours apart for screen readers.
    top->setAccessibleName(QStringLiteral("Hintergrundfarbe/Farbverlauf: oben"));
    bottom->setAccessibleName(QStringLiteral("Hintergrundfarbe/Farbverlauf: unten"));
    auto *swatches = new QHBoxLayout;
    swatches->addWidget(colour);
    swatches->addWidget(top);
    swatches->addWidget(bottom);
    swatches->addStretch(1);
    grid->addLayout(swatches, 1, 0, 1, 4);

    auto *size = new QGroupBox(QStringLiteral("Größe der Grafik"), page);
    auto *sizeGrid = new QGridLayout(size);
    SizeControls(sizeGrid, 0, "BreitEd2", "HochEd2", "SVerh2Check", size);
    grid->addWidget(size, 2, 0, 1, 2);

    auto *look = new QGroupBox(QStringLiteral("Sichtbarkeits Einstellungen"), page);
    auto *lookGrid = new QGridLayout(look);
    lookGrid->addWidget(Check("GrayScaleCheck", QStringLiteral("Textur in Graustufen umwandeln"), look), 0, 0, 1, 3);
    lookGrid->addWidget(Check("LightenCheck", QStringLiteral("Textur aufhellen und Sättigung neu berechnen"), look), 1,
                        0, 1, 3);
    auto *hell = Named<QDoubleSpinBox>("HellEd", look);
    auto *sat = Named<QDoubleSpinBox>("SatEd", look);
    lookGrid->addWidget(Caption(QStringLiteral("Helligkeit %:"), hell, look), 2, 0);
    lookGrid->addWidget(hell, 2, 1);
    lookGrid->addWidget(Caption(QStringLiteral("Sättigung:"), sat, look), 3, 0);
    lookGrid->addWidget(sat, 3, 1);
    lookGrid->addWidget(new QLabel(QStringLiteral("(größer 0=Farben intensiver)"), look), 3, 2);
    grid->addWidget(look, 2, 2, 1, 2);

    // The pane gets no parent here; setWidget on the scroll box adopts it. It reads the session's
    // di2 at every paint, so that picture must outlive the tab.
    PaintBox2 = new TPicturePane(&session.Pictures().di2);
    PaintBox2->setObjectName(QStringLiteral("PaintBox2"));
    ScrollBox2 = PaneBox("ScrollBox2", PaintBox2, page);
    grid->addWidget(ScrollBox2, 3, 0, 1, 4);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(3, 1);

    FilenameEdit2->setFilter(QtFileFilter(QString::fromLatin1(GetDIBOpenFilter())));
    binding = new TSettingBinding(session, this);
    // After the binding: the record holds the new value when the picture is rebuilt.
    connect(FilenameEdit2, &TFilenameEdit::textChanged, this, &THintergrundTab::FilenameEdit2Change);
    // Grayscale, lightening, brightness and saturation all change how the background is processed,
    // so each of them rebuilds the picture. findChild finds the controls by the object names given
    // above, so those names must stay in step.
    connect(findChild<QCheckBox *>(QStringLiteral("GrayScaleCheck")), &QCheckBox::toggled, this,
            &THintergrundTab::FilenameEdit2Change);
    connect(findChild<QCheckBox *>(QStringLiteral("LightenCheck")), &QCheckBox::toggled, this,
            &THintergrundTab::FilenameEdit2Change);
    connect(findChild<QDoubleSpinBox *>(QStringLiteral("HellEd")), &QDoubleSpinBox::valueChanged, this,
            &THintergrundTab::FilenameEdit2Change);
    connect(findChild<QDoubleSpinBox *>(QStringLiteral("SatEd")), &QDoubleSpinBox::valueChanged, this,
            &THintergrundTab::FilenameEdit2Change);
    // Each control first shows the replaced settings, and then the picture is rebuilt from them.
    connect(&session, &TFormSession::settingsReplaced, this, [this] {
        binding->Refresh();
        FilenameEdit2Change();
    });
    // The first load, so the pane shows the picture of the settings the session holds when the tab
    // is made.
    FilenameEdit2Change();
}

TLogoTab::TLogoTab(TFormSession &session, QWidget *parent) : QWidget(parent), session(session)
{
    QWidget *page = this;
    auto *grid = new QGridLayout(page);
    FilenameEdit1 = Named<TFilenameEdit>("FilenameEdit1", page);
    grid->addWidget(FileCaption(FilenameEdit1, page), 0, 0);
    grid->addWidget(FilenameEdit1, 0, 1, 1, 3);
    SizeControls(grid, 1, "BreitEd3", "HochEd3", "sverhlogo", page);
    // The pane reads the session's di3 at every paint; the scroll box adopts it as its widget.
    PaintBox3 = new TPicturePane(&session.Pictures().di3);
    PaintBox3->setObjectName(QStringLiteral("PaintBox3"));
    ScrollBox3 = PaneBox("ScrollBox3", PaintBox3, page);
    grid->addWidget(ScrollBox3, 4, 0, 1, 4);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(3, 1);

    FilenameEdit1->setFilter(QtFileFilter(QString::fromLatin1(GetDIBOpenFilter())));
    binding = new TSettingBinding(session, this);
    connect(FilenameEdit1, &TFilenameEdit::textChanged, this, &TLogoTab::FilenameEdit1Change);
    connect(&session, &TFormSession::settingsReplaced, this, [this] {
        binding->Refresh();
        FilenameEdit1Change();
    });
    FilenameEdit1Change();
}

void THintergrundTab::FilenameEdit2Change()
{
    // The background is loaded into the session's di2, the same record the pane reads, together
    // with the document's file name; the pane is then sized and repainted.
    LoadBackground(session.Settings(), session.Doc().afilename, session.Pictures().di2);
    PaintBox2Paint();
}

void THintergrundTab::PaintBox2Paint() { PaintBox2->PicturePaint(); }

void TLogoTab::FilenameEdit1Change()
{
    // The logo is loaded into di3, the record PaintBox3 reads, and then shown.
    LoadLogo(session.Settings(), session.Doc().afilename, session.Pictures().di3);
    PaintBox3Paint();
}

void TLogoTab::PaintBox3Paint() { PaintBox3->PicturePaint(); }
