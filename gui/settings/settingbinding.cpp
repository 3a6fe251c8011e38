// The binding of the setting controls of one page to their members of the
// settings record: an edit of a control writes its member; Refresh shows
// every member in its control.

#include "gui/settings/settingbinding.h"

#include "gui/main/formsession.h"
#include "gui/widgets/filenameedit.h"
#include "gui/widgets/swatch.h"
#include "layout/fonts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <climits>

namespace {

// The button of each font setting, by font number (FontDialog1 .. FontDialog9).
const char *const kFontButtons[10] = {nullptr,     "BitBtnXP3", "BitBtnXP4", "BitBtnXP5",  "BitBtnXP6",
                                      "BitBtnXP7", "BitBtnXP8", "BitBtnXP9", "BitBtnXP10", "BitBtnXP1"};

// The radio buttons of a choice setting, by the index they stand for.
const char *const kBildAlignButtons[3] = {"BildLinks", "BildZentr", "BildRechts"};

// The face and style that print a setting: a Windows face may be stood in
// for by another one installed here.
QFontInfo PrintedFace(const TFontSetting &setting) { return QFontInfo(MakeFont(setting, 100)); }

// The font dialog lists the faces installed here: a Windows face is shown as
// the face and style that stand in for it (Arial Black as "DejaVu Sans Bold",
// not as a weight the stand-in lacks, which the dialog would show as its
// first style).
QFont ShownFont(const TFontSetting &setting)
{
    const QFont wanted = MakeFont(setting, 100);
    const QFontInfo printed(wanted);
    QFont font = QFontDatabase::font(printed.family(), printed.styleName(), wanted.pointSize());
    if (font.family() != printed.family())
        font = wanted;
    font.setUnderline(wanted.underline());
    font.setStrikeOut(wanted.strikeOut());
    return font;
}

// Back from the dialog. The dialog may show a face differently from how the
// setting names it (a stand-in face, a style it lacks), so only what the user
// changed against what the dialog first showed replaces the setting: an
// unchanged dialog leaves "Arial Black" bold as it was, a new face comes
// with the size and style chosen for it.
TFontSetting TakeFont(const TFontSetting &old, const QFont &shown, const QFont &chosen)
{
    TFontSetting f = old;
    const bool newFace = chosen.family() != shown.family();
    if (newFace)
        f.name = chosen.family();
    if ((newFace || chosen.pointSize() != shown.pointSize()) && chosen.pointSize() > 0)
        f.size = chosen.pointSize();
    const std::pair<bool (QFont::*)() const, uint8_t> styles[] = {{&QFont::bold, fsBold},
                                                                  {&QFont::italic, fsItalic},
                                                                  {&QFont::underline, fsUnderline},
                                                                  {&QFont::strikeOut, fsStrikeOut}};
    for (const auto &[has, bit] : styles) {
        if (newFace || (chosen.*has)() != (shown.*has)())
            f.style = (chosen.*has)() ? (f.style | bit) : (f.style & ~bit);
    }
    return f;
}

} // namespace

TSettingBinding::TSettingBinding(TFormSession &session, QWidget *page)
    : QObject(page), session(session), settings(session.Settings()), page(page)
{
    for (const TSettingInfo &info : LayoutSettingList()) {
        const QString name = QString::fromLatin1(info.name);
        switch (info.type) {
        case TSettingType::Real: {
            auto *e = page->findChild<QDoubleSpinBox *>(name);
            if (!e)
                break;
            const TSpinRange &s = *info.spin;
            e->setDecimals(s.decimals);
            e->setRange(s.Bounded() ? s.minValue : -1e12, s.Bounded() ? s.maxValue : 1e12);
            e->setSingleStep(s.step);
            e->setAlignment(Qt::AlignRight);
            e->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
            const auto member = info.real;
            connect(e, &QDoubleSpinBox::valueChanged, this, [this, member](double v) { settings.*member = v; });
            refreshers.push_back([this, e, member] {
                QSignalBlocker quiet(e);
                e->setValue(settings.*member);
            });
            break;
        }
        case TSettingType::Integer: {
            auto *e = page->findChild<QSpinBox *>(name);
            if (!e)
                break;
            const TSpinRange &s = *info.spin;
            e->setRange(s.Bounded() ? int(s.minValue) : INT_MIN, s.Bounded() ? int(s.maxValue) : INT_MAX);
            e->setSingleStep(int(s.step));
            e->setAlignment(Qt::AlignRight);
            e->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
            const auto member = info.integer;
            connect(e, &QSpinBox::valueChanged, this, [this, member](int v) { settings.*member = v; });
            refreshers.push_back([this, e, member] {
                QSignalBlocker quiet(e);
                e->setValue(settings.*member);
            });
            break;
        }
        case TSettingType::Boolean: {
            auto *e = page->findChild<QCheckBox *>(name);
            if (!e)
                break;
            const auto member = info.boolean;
            connect(e, &QCheckBox::toggled, this, [this, member](bool on) { settings.*member = on; });
            refreshers.push_back([this, e, member] {
                QSignalBlocker quiet(e);
                e->setChecked(settings.*member);
            });
            break;
        }
        case TSettingType::Text: {
            const auto member = info.text;
            if (auto *e = page->findChild<TFilenameEdit *>(name)) {
                connect(e, &TFilenameEdit::textChanged, this,
                        [this, member](const QString &text) { settings.*member = text; });
                refreshers.push_back([this, e, member] {
                    QSignalBlocker quiet(e);
                    e->setText(settings.*member);
                });
            } else {
                auto *line = page->findChild<QLineEdit *>(name);
                if (!line)
                    break;
                connect(line, &QLineEdit::textChanged, this,
                        [this, member](const QString &text) { settings.*member = text; });
                refreshers.push_back([this, line, member] {
                    QSignalBlocker quiet(line);
                    line->setText(settings.*member);
                });
            }
            break;
        }
        case TSettingType::Colour: {
            auto *e = page->findChild<TShape *>(name);
            if (!e)
                break;
            const auto member = info.colour;
            connect(e, &TShape::mouseDown, this, [this, e, member] {
                ShapeMouseDown(e);
                settings.*member = e->Color();
            });
            refreshers.push_back([this, e, member] { e->SetColor(settings.*member); });
            break;
        }
        case TSettingType::Font: {
            const int n = name.mid(int(qstrlen("FontDialog"))).toInt();
            auto *button = page->findChild<QPushButton *>(QString::fromLatin1(kFontButtons[n]));
            if (!button)
                break;
            connect(button, &QPushButton::clicked, this, [this, n] { FontButtonClick(n); });
            ++fontCount;
            if (auto *label = page->findChild<QLabel *>(button->objectName() + QStringLiteral("Font")))
                fontLabels.push_back([this, n, button, label] {
                    const QString text = FontDescription(*settings.Font(n));
                    label->setText(text);
                    button->setAccessibleDescription(text);
                });
            break;
        }
        case TSettingType::Choice: {
            const auto member = info.integer;
            QRadioButton *buttons[3];
            if (!page->findChild<QRadioButton *>(QString::fromLatin1(kBildAlignButtons[0])))
                break;
            for (int i = 0; i < 3; ++i) {
                buttons[i] = page->findChild<QRadioButton *>(QString::fromLatin1(kBildAlignButtons[i]));
                Q_ASSERT(buttons[i]);
                connect(buttons[i], &QRadioButton::toggled, this, [this, member, i](bool on) {
                    if (on)
                        settings.*member = i;
                });
            }
            refreshers.push_back([this, buttons, member] {
                for (int i = 0; i < 3; ++i) {
                    QSignalBlocker quiet(buttons[i]);
                    buttons[i]->setChecked(settings.*member == i);
                }
            });
            break;
        }
        }
    }
    // The font labels speak the interface language, which is ready once the
    // window is: they are filled in when their page is shown.
    if (!fontLabels.empty())
        page->installEventFilter(this);
    Refresh();
}

void TSettingBinding::Refresh()
{
    // Each refresher keeps its control quiet: the record already holds the
    // value, and the picture handlers run once afterwards, not once per control.
    for (const auto &refresh : refreshers)
        refresh();
    if (page->isVisible())
        ShowFonts();
}

void TSettingBinding::ShowFonts()
{
    for (const auto &show : fontLabels)
        show();
}

bool TSettingBinding::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == page && event->type() == QEvent::Show)
        ShowFonts();
    return QObject::eventFilter(watched, event);
}

QString TSettingBinding::FontDescription(const TFontSetting &setting) const
{
    QStringList parts{setting.name, QStringLiteral("%1 pt").arg(setting.size)};
    const std::pair<uint8_t, const char *> styles[] = {
        {fsBold, "fett"}, {fsItalic, "kursiv"}, {fsUnderline, "unterstrichen"}, {fsStrikeOut, "durchgestrichen"}};
    for (const auto &[bit, word] : styles)
        if (setting.style & bit)
            parts << session.Text(Tx(word));
    QString text = parts.join(QStringLiteral(", "));
    const QFontInfo printed = PrintedFace(setting);
    if (printed.family().compare(setting.name, Qt::CaseInsensitive) != 0)
        text += QStringLiteral(" – ") +
                session.Text(Tx("gedruckt in %1", {printed.family() + QLatin1Char(' ') + printed.styleName()}));
    return text;
}

void TSettingBinding::FontButtonClick(int n)
{
    if (!FontDialog[n]) {
        FontDialog[n] = new QFontDialog(page);
        FontDialog[n]->setObjectName(QStringLiteral("FontDialog%1").arg(n));
    }
    TFontSetting &setting = *settings.Font(n);
    FontDialog[n]->setCurrentFont(ShownFont(setting));
    const QFont shown = FontDialog[n]->currentFont();
    if (FontDialog[n]->exec() == QDialog::Accepted) {
        setting = TakeFont(setting, shown, FontDialog[n]->selectedFont());
        ShowFonts();
    }
}

void TSettingBinding::ShapeMouseDown(TShape *shape)
{
    if (!ColorDialog1) {
        ColorDialog1 = new QColorDialog(page);
        ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    }
    ColorDialog1->setCurrentColor(ResolveColor(shape->Color()));
    if (ColorDialog1->exec() == QDialog::Accepted)
        shape->SetColor(ColorRefFromQColor(ColorDialog1->selectedColor()));
}
