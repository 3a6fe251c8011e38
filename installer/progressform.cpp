/*
 * Builds the progress window with the welcome window's client size, fonts and backgrounds: a white
 * title line, two separators, a word-wrapped status panel and two buttons that stay disabled for
 * the whole run. SetupFlow creates one per run, places it, shows it and feeds it texts through
 * SetStatus while the copy blocks the event loop. Status reads back the text shown.
 */
#include "installer/progressform.h"

#include "installer/welcomeform.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

ProgressForm::ProgressForm(QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("Velmora Install"));
    setFixedSize(kClientWidth, kClientHeight);
    SetButtonFaceBackground(this);

    auto *titleLine = new QLabel(QStringLiteral("Installation of the program in progress... Please wait..."), this);
    titleLine->setObjectName(QStringLiteral("titleLine"));
    // Starting at -1,-1 and one pixel wider than the client area puts the label's left and top
    // edges just outside the window.
    titleLine->setGeometry(-1, -1, kClientWidth + 1, 49);
    titleLine->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titleLine->setFont(SetuplyTitleFont());
    SetWhiteBackground(titleLine);

    // Same separator heights as the welcome window: under the title line and above the buttons.
    for (int y : {49, 279}) {
        auto *line = new QFrame(this);
        line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        line->setGeometry(0, y, kClientWidth, 2);
    }

    statusField = new QLabel(this);
    statusField->setObjectName(QStringLiteral("statusField"));
    statusField->setGeometry(10, 70, kClientWidth - 20, 200);
    statusField->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    statusField->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusField->setWordWrap(true);
    statusField->setFont(SetuplyTextFont());
    SetWhiteBackground(statusField);

    const QString texts[] = {QStringLiteral("Next >"), QStringLiteral("Cancel")};
    const char *names[] = {"nextButton", "cancelButton"};
    for (int i = 0; i < 2; ++i) {
        auto *button = new QPushButton(texts[i], this);
        button->setObjectName(QLatin1String(names[i]));
        // With the 514-pixel client width, Next sits at x 320 and Cancel at x 417, each 89 wide,
        // ending 8 pixels from the right edge.
        button->setGeometry(kClientWidth - 194 + 97 * i, 290, 89, 25);
        button->setFont(SetuplyTextFont());
        // The run cannot be cancelled once it has started.
        button->setEnabled(false);
    }
}

void ProgressForm::PlaceOnScreen(const QSize &screen)
{
    // Centres by the full 520 × 360 window size, e.g. a 1920 × 1080 screen gives 700, 360.
    move(screen.width() / 2 - kWindowWidth / 2, screen.height() / 2 - kWindowHeight / 2);
}

void ProgressForm::SetStatus(const QString &text)
{
    // CR and CR LF breaks in the text become line feeds so the label breaks its lines there.
    statusField->setText(WithLineFeeds(text));
    // repaint paints now, where update would only queue a paint event that the blocked run never
    // handles.
    statusField->repaint();
}

QString ProgressForm::Status() const { return statusField->text(); }
