#pragma once
// The welcome window: what will be installed from where to where, the two
// options, and the start of the installation.

#include <QWidget>

class QCheckBox;
class QFont;
class QLabel;
class QLineEdit;
class QPushButton;

// The client area that the window's 520 × 360 pixels on Windows leave inside
// their dialog frame (3 pixels each side) and title bar (19 pixels); every
// control position is given within it.
constexpr int kClientWidth = 514;
constexpr int kClientHeight = 335;
constexpr int kWindowWidth = 520;
constexpr int kWindowHeight = 360;

// The installer's two fonts, and the background of its title lines and of
// the window itself.
QFont SetuplyTitleFont();
QFont SetuplyTextFont();
void SetWhiteBackground(QWidget *widget);
void SetButtonFaceBackground(QWidget *widget);
// A text with CR or CR LF line breaks, as Qt draws line breaks.
QString WithLineFeeds(QString text);

class WelcomeForm : public QWidget {
    Q_OBJECT
public:
    WelcomeForm(const QString &progName, const QString &sourceDir, const QString &defaultDest,
                const QString &destDirName);

    QString SourceText() const;
    QString DestinationText() const;
    bool DesktopChecked() const;
    bool StartChecked() const;

    // Places the window as the installer has it on a screen of the given size.
    void PlaceOnScreen(const QSize &screen);

    // The folder browser; true with the picked folder when the user chose one.
    bool ChooseDestination(QString &folder);
    // Asks before quitting; Yes requests the end.
    void ConfirmQuit();

signals:
    // "Next >" with a destination filled in.
    void NextRequested();
    // "Cancel" confirmed, or the window closed.
    void QuitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BrowseClicked();
    void NextClicked();

    QString destDirName;
    QLabel *titleLine;
    QLineEdit *sourceField;
    QLineEdit *destField;
    QCheckBox *desktopOption;
    QCheckBox *startOption;
    QPushButton *nextButton;
};
