#include "gui/main/aboutbox.h"

#include "core/settings.h"

#include <QDate>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

QPixmap AboutPicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // One unit is a 64th of the side, so the drawing keeps its proportions at any size; at 96
    // pixels u is 1.5 and the sheet spans 60 by 84 pixels.
    const double u = size / 64.0;
    // The sheet, slightly tilted, with a shadow.
    p.translate(size / 2.0, size / 2.0);
    // Rotating about the centre (move there, turn, move back) keeps the tilted sheet inside the
    // square instead of swinging it about the top-left corner.
    p.rotate(-6);
    p.translate(-size / 2.0, -size / 2.0);
    const QRectF sheet(12 * u, 4 * u, 40 * u, 56 * u);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    // The shadow is the same sheet shifted 2 units right and down, drawn first so the white sheet
    // covers all of it but its lower and right edges.
    p.drawRoundedRect(sheet.translated(2 * u, 2 * u), 2 * u, 2 * u);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), u));
    p.drawRoundedRect(sheet, 2 * u, 2 * u);
    // Header band in the default header colour.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x00, 0x80));
    p.drawRect(QRectF(sheet.left() + u, sheet.top() + u, sheet.width() - 2 * u, 8 * u));
    // Text fields: a label line and a box each.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        // Rows start 13 units below the sheet's top and lie 9 apart (13, 22, 31); each box is 6
        // units narrower than the one above (32, 26, 20).
        const double y = sheet.top() + 13 * u + i * 9 * u;
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.2 * u));
        p.drawLine(QPointF(sheet.left() + 4 * u, y), QPointF(sheet.left() + 14 * u, y));
        p.setPen(QPen(Qt::black, u));
        p.drawRect(QRectF(sheet.left() + 4 * u, y + 1.5 * u, 32 * u - i * 6 * u, 5 * u));
    }
    // Check boxes, the first one ticked.
    for (int i = 0; i < 2; ++i) {
        const QRectF box(sheet.left() + 4 * u, sheet.top() + 42 * u + i * 7 * u, 5 * u, 5 * u);
        p.setPen(QPen(Qt::black, u));
        p.drawRect(box);
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.2 * u));
        p.drawLine(QPointF(box.right() + 3 * u, box.center().y()), QPointF(box.right() + 18 * u, box.center().y()));
    }
    QPainterPath tick;
    tick.moveTo(sheet.left() + 4.5 * u, sheet.top() + 44.5 * u);
    tick.lineTo(sheet.left() + 6.5 * u, sheet.top() + 47 * u);
    // The tick starts inside the first box, whose top is 42 units down, and ends at 39, so it
    // overhangs the box by 3 units.
    tick.lineTo(sheet.left() + 11 * u, sheet.top() + 39 * u);
    p.setPen(QPen(QColor(0xC0, 0x10, 0x10), 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    return pixmap;
}

QUrl TAboutBox::WebAddress() { return QUrl(QStringLiteral("https://") + QString::fromLatin1(kMakerAddress)); }

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Info"));
    setModal(true);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(AboutPicture(96));
    ProgramIcon->setAccessibleName(QStringLiteral("Formidex"));
    ProductName = new QLabel(QStringLiteral("Velmora Formidex"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont big = ProductName->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    ProductName->setFont(big);
    Version = new QLabel(QStringLiteral("Version 1.0"), this);
    Version->setObjectName(QStringLiteral("Version"));
    Copyright = new QLabel(QStringLiteral("Copyright © XXXX Velmora GbR"), this);
    Copyright->setObjectName(QStringLiteral("Copyright"));
    // The placeholder becomes the current year at run time, padded with zeros to four digits.
    Copyright->setText(Copyright->text().replace(QStringLiteral("XXXX"),
                                                 QString::number(QDate::currentDate().year()).rightJustified(4, '0')));
    Comments = new QLabel(QStringLiteral("Velmora ist ein kleines Büro für Formulare und Drucksachen.\n"
                                         "Wir gestalten Fragebögen, Bestellscheine und Checklisten,\n"
                                         "die auf dem Papier so klar sind wie am Bildschirm.\n"
                                         "Formidex ist das Werkzeug, mit dem wir sie selbst bauen."),
                          this);
    Comments->setObjectName(QStringLiteral("Comments"));
    WebBtn = new QPushButton(QString::fromLatin1(kMakerAddress), this);
    WebBtn->setObjectName(QStringLiteral("WebBtn"));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);

    auto *grid = new QGridLayout(this);
    // The fixed-size constraint makes the dialog exactly as large as its layout needs, so it
    // cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(ProgramIcon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(ProductName, 0, 1);
    grid->addWidget(Version, 1, 1);
    grid->addWidget(Copyright, 2, 1);
    grid->addWidget(Comments, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(WebBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    grid->addLayout(buttons, 4, 0, 1, 2);

    // The lambda captures nothing: each click rebuilds the address from WebAddress and hands it to
    // the desktop's handler.
    connect(WebBtn, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(WebAddress()); });
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}
