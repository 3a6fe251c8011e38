/*
 * Builds the welcome window at fixed pixel positions and provides the helpers both installer
 * windows share: fonts, backgrounds and line-break conversion. The constructor fills a read-only
 * source field and an editable destination field and checks both options. Browse puts the chosen
 * folder followed by destDirName into the destination field. Next refuses a blank destination
 * before emitting NextRequested, while a confirmed Cancel or a closed window emits QuitRequested.
 * SetupFlow reads the fields and options through the getters once Next is requested.
 */
#include "installer/welcomeform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>

namespace {

// MS Sans Serif is a bitmap font: Windows draws the text font's height 8 at
// the font's smallest size, 13 pixels a line, and the title font's 18 at 16
// pixels a line. These pixel sizes give a plain sans the same lines.
QFont SetuplyFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    // The first of these families that is installed is used.
    font.setFamilies(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    // When none of the families is installed, Qt picks some sans-serif font.
    font.setStyleHint(QFont::SansSerif);
    // A pixel size keeps the line heights independent of the screen's DPI.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFrame *Separator(QWidget *parent, int y)
{
    auto *line = new QFrame(parent);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    // The line spans the whole client width at height y.
    line->setGeometry(0, y, kClientWidth, 2);
    return line;
}

QLabel *Label(QWidget *parent, const QString &text, const QRect &place)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setFont(SetuplyTextFont());
    return label;
}

QLineEdit *Field(QWidget *parent, const QString &text, const QRect &place, QLabel *caption)
{
    auto *field = new QLineEdit(text, parent);
    field->setGeometry(place);
    field->setFont(SetuplyTextFont());
    // Cursor at 0 so that a long path shows its beginning.
    field->setCursorPosition(0);
    // The caption becomes the field's buddy and gives it its accessible name, so assistive tools
    // announce the field by its caption.
    caption->setBuddy(field);
    field->setAccessibleName(caption->text());
    return field;
}

QPushButton *Button(QWidget *parent, const QString &text, const QRect &place)
{
    auto *button = new QPushButton(text, parent);
    button->setGeometry(place);
    button->setFont(SetuplyTextFont());
    return button;
}

} // namespace

QFont SetuplyTitleFont() { return SetuplyFont(14, QFont::Bold); }

QFont SetuplyTextFont() { return SetuplyFont(11, QFont::Normal); }

void SetWhiteBackground(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    // Without auto-fill a widget paints no background of its own, and the parent's colour would
    // show through.
    widget->setAutoFillBackground(true);
}

void SetButtonFaceBackground(QWidget *widget)
{
    QPalette palette = widget->palette();
    // The button colour as window background gives the window the button-face look.
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QString WithLineFeeds(QString text)
{
    // CR LF must be replaced first; otherwise each CR LF would turn into two line feeds. For
    // example "a\r\rb" becomes "a\n\nb".
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
}

WelcomeForm::WelcomeForm(const QString &progName, const QString &sourceDir, const QString &defaultDest,
                         const QString &destDirName)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      destDirName(destDirName)
{
    setObjectName(QStringLiteral("WelcomeForm"));
    setWindowTitle(QStringLiteral("Velmora Install"));
    setFixedSize(kClientWidth, kClientHeight);
    setFont(SetuplyTextFont());
    SetButtonFaceBackground(this);

    titleLine = new QLabel(QStringLiteral("Welcome to the installation program of ") + progName + '!', this);
    titleLine->setObjectName(QStringLiteral("titleLine"));
    titleLine->setGeometry(-1, -1, kClientWidth + 1, 49);
    titleLine->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Unlike the progress window's title line, this one has a sunken panel frame.
    titleLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    titleLine->setFont(SetuplyTitleFont());
    SetWhiteBackground(titleLine);
    Separator(this, 49);

    QLabel *sourceLabel = Label(this, QStringLiteral("Source folder:"), {8, 64, 150, 21});
    sourceField = Field(this, sourceDir, {160, 64, 347, 21}, sourceLabel);
    sourceField->setObjectName(QStringLiteral("sourceField"));
    // Only the destination can be edited; the source is shown for information.
    sourceField->setReadOnly(true);
    QLabel *destLabel = Label(this, QStringLiteral("Destination folder:"), {8, 88, 150, 21});
    destField = Field(this, defaultDest, {160, 88, 347, 21}, destLabel);
    destField->setObjectName(QStringLiteral("destField"));

    QPushButton *browseButton = Button(this, QStringLiteral("Browse..."), {160, 115, 89, 25});
    browseButton->setObjectName(QStringLiteral("browseButton"));
    connect(browseButton, &QPushButton::clicked, this, &WelcomeForm::BrowseClicked);

    desktopOption = new QCheckBox(QStringLiteral("Create shortcut icon on desktop"), this);
    desktopOption->setObjectName(QStringLiteral("desktopOption"));
    desktopOption->setGeometry(8, 150, 300, 21);
    // Both options start checked.
    desktopOption->setChecked(true);
    startOption = new QCheckBox(QStringLiteral("Start the program after installation"), this);
    startOption->setObjectName(QStringLiteral("startOption"));
    startOption->setGeometry(8, 171, 300, 21);
    startOption->setChecked(true);
    for (QCheckBox *box : {desktopOption, startOption})
        box->setFont(QFont());

    QLabel *note =
        Label(this,
              WithLineFeeds(QStringLiteral("This program has an uninstall program. You find it in the windows "
                                           "control panel under Software.\r\rWith the command line parameter "
                                           "-silent you can install without user interaction")),
              {8, 224, 503, 53});
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Separator(this, 279);

    // Same button places as the progress window: x 320 for Next and x 417 for Cancel.
    nextButton = Button(this, QStringLiteral("Next >"), {kClientWidth - 194, 290, 89, 25});
    nextButton->setObjectName(QStringLiteral("nextButton"));
    // Makes Enter press Next.
    nextButton->setDefault(true);
    nextButton->setAutoDefault(true);
    connect(nextButton, &QPushButton::clicked, this, &WelcomeForm::NextClicked);
    QPushButton *cancelButton = Button(this, QStringLiteral("Cancel"), {kClientWidth - 97, 290, 89, 25});
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Cancel asks first; the close button does not (see closeEvent).
    connect(cancelButton, &QPushButton::clicked, this, &WelcomeForm::ConfirmQuit);
}

QString WelcomeForm::SourceText() const { return sourceField->text(); }

QString WelcomeForm::DestinationText() const { return destField->text(); }

bool WelcomeForm::DesktopChecked() const { return desktopOption->isChecked(); }

bool WelcomeForm::StartChecked() const { return startOption->isChecked(); }

void WelcomeForm::PlaceOnScreen(const QSize &screen)
{
    // A 1920 × 1080 screen gives 704 horizontally (from 512) and 360 vertically (from the 360
    // window height).
    move((screen.width() - 512) / 2, (screen.height() - kWindowHeight) / 2);
}

bool WelcomeForm::ChooseDestination(QString &folder)
{
    // Runs modally over this window.
    QFileDialog dialog(this, QStringLiteral("Choose destination folder"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // On a rejected dialog or an empty selection the function returns false and folder stays
    // unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    folder = dialog.selectedFiles().constFirst();
    return true;
}

void WelcomeForm::ConfirmQuit()
{
    // Only Yes emits QuitRequested; No or closing the box leaves the window open.
    if (QMessageBox::question(this, QStringLiteral("Quit program"),
                              QStringLiteral("Do you really want to quit the program?"),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        emit QuitRequested();
}

void WelcomeForm::closeEvent(QCloseEvent *event)
{
    // The close is accepted unconditionally, without the Cancel question.
    event->accept();
    emit QuitRequested();
}

void WelcomeForm::BrowseClicked()
{
    QString folder;
    if (!ChooseDestination(folder))
        return;
    // "/srv" becomes "/srv/" before destDirName is appended, and "/" stays "/"; the dialog's
    // folder is the parent of the install folder.
    if (!folder.endsWith('/'))
        folder += '/';
    destField->setText(folder + destDirName);
    destField->setCursorPosition(0);
}

void WelcomeForm::NextClicked()
{
    // Without a destination the files would land in the current folder.
    if (destField->text().trimmed().isEmpty()) {
        // A field that holds only spaces is refused as well, and the window stays open for another
        // try.
        QMessageBox::information(this, QStringLiteral("Velmora Install"),
                                 QStringLiteral("Please enter the destination folder."));
        return;
    }
    emit NextRequested();
}
