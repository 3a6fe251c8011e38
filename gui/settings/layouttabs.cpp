// The tab "Layout" with its five sub-tabs, and the binding of every setting
// control of the main window to its member of the settings record.

#include "gui/widgets/controls.h"
#include "gui/widgets/filenameedit.h"
#include "gui/main/mainwindow.h"
#include "gui/widgets/swatch.h"
#include "layout/fonts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>

namespace {

// The button of each font setting, by font number (FontDialog1 .. FontDialog9).
const char *const kFontButtons[10] = {nullptr,       "BitBtnXP3", "BitBtnXP4", "BitBtnXP5", "BitBtnXP6",
                                      "BitBtnXP7",   "BitBtnXP8", "BitBtnXP9", "BitBtnXP10", "BitBtnXP1"};

// The radio buttons of a choice setting, by the index they stand for.
const char *const kBildAlignButtons[3] = {"BildLinks", "BildZentr", "BildRechts"};

// A grid of settings: caption left, control right, one per row.
class TSettingGrid {
public:
    // The grid becomes the page's layout. Each adder puts its control in the next free row, and
    // the object name it is given is the key BindSettings uses to find the control again.
    explicit TSettingGrid(QWidget *page) : page(page), grid(new QGridLayout(page)) {}

    // Decimals, range and step are left at the spin box defaults here; BindSettings sets them
    // later from the setting list entry with the same name. The optional unit goes in a third
    // column.
    QDoubleSpinBox *Real(const char *name, const QString &caption, const QString &unit = QString())
    {
        auto *e = new QDoubleSpinBox(page);
        Row(name, caption, e, unit);
        return e;
    }
    QSpinBox *Integer(const char *name, const QString &caption)
    {
        auto *e = new QSpinBox(page);
        Row(name, caption, e);
        return e;
    }
    QLineEdit *Text(const char *name, const QString &caption)
    {
        auto *e = new QLineEdit(page);
        Row(name, caption, e);
        return e;
    }
    // A colour sample in the caption's row. A click on it is what opens the colour dialog once
    // BindSettings has connected it.
    TShape *Swatch(const char *name, const QString &caption)
    {
        auto *e = new TShape(page);
        Row(name, caption, e);
        return e;
    }
    // The check box carries its own caption, so it has no caption label and spans three columns.
    QCheckBox *Check(const char *name, const QString &caption)
    {
        auto *e = new QCheckBox(caption, page);
        e->setObjectName(QString::fromLatin1(name));
        grid->addWidget(e, row++, 0, 1, 3);
        return e;
    }
    // The radio buttons share the page as their parent, so Qt's auto-exclusivity makes all three
    // of them one group.
    QRadioButton *Radio(const char *name, const QString &caption)
    {
        auto *e = new QRadioButton(caption, page);
        e->setObjectName(QString::fromLatin1(name));
        grid->addWidget(e, row++, 0, 1, 3);
        return e;
    }
    // The button text is the caption. It spans two columns, is left-aligned, and is at least 260
    // pixels wide so the longer captions fit.
    QPushButton *FontButton(const char *name, const QString &caption)
    {
        auto *e = new QPushButton(caption, page);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(260);
        grid->addWidget(e, row++, 0, 1, 2, Qt::AlignLeft);
        return e;
    }
    // Hides the widgets of the last `rows` rows: settings that are stored but never shown.
    void HideLast(int rows)
    {
        // Walks every layout item and hides those that start in the last `rows` rows. Example: the
        // margins page fills rows 0..12, so HideLast(2) hides rows 11 and 12, both caption and
        // spin box. The widgets still exist, so BindSettings still finds and binds them.
        for (int i = 0; i < grid->count(); ++i) {
            int r, c, rs, cs;
            grid->getItemPosition(i, &r, &c, &rs, &cs);
            if (r >= row - rows && grid->itemAt(i)->widget())
                grid->itemAt(i)->widget()->hide();
        }
    }
    // Call this after the last row. The empty column 3 takes spare width, so controls keep their
    // size at the left. The empty row after the last one takes spare height, so the rows stay at
    // the top.
    void Finish()
    {
        grid->setColumnStretch(3, 1);
        grid->setRowStretch(row, 1);
    }

private:
    // Sets the object name first, since that name is the only link between the control and its
    // setting.
    void Row(const char *name, const QString &caption, QWidget *control, const QString &unit = QString())
    {
        control->setObjectName(QString::fromLatin1(name));
        grid->addWidget(Caption(caption, control, page), row, 0);
        grid->addWidget(control, row, 1, Qt::AlignLeft);
        if (!unit.isEmpty())
            grid->addWidget(new QLabel(unit, page), row, 2);
        ++row;
    }

    // Parent of every control and label the adders create.
    QWidget *page;
    QGridLayout *grid;
    // Index of the next free grid row; each adder advances it by one.
    int row = 0;
};

// The font dialog lists the faces installed here: a Windows face is shown
// as the face that stands in for it.
QFont ShownFont(const TFontSetting &setting)
{
    // QFontInfo reports the family that font matching actually resolved. The dialog is therefore
    // preset to a face it can list rather than a name it may not have.
    QFont font = MakeFont(setting, 100);
    font.setFamily(QFontInfo(font).family());
    return font;
}

// Back from the dialog. The dialog may show a face differently from how the
// setting names it (a stand-in face, a style it lacks), so only what the user
// changed against what the dialog first showed replaces the setting: an
// unchanged dialog leaves "Arial Black" bold as it was, a new face comes
// with the size and style chosen for it.
TFontSetting TakeFont(const TFontSetting &old, const QFont &shown, const QFont &chosen)
{
    // Starts from the old setting, so every field the user did not touch keeps its stored value.
    // Example: Arial Black 12 bold, shown as another face at 12. The user picks 14 only: the size
    // becomes 14 and the name and bold bit stay. The user picks a new face in italic: the name,
    // size and all four style bits come from the choice, so bold is cleared and italic is set.
    TFontSetting f = old;
    const bool newFace = chosen.family() != shown.family();
    if (newFace)
        f.name = chosen.family();
    // A pointSize of 0 or less means the chosen font has no point size, so the stored size is
    // kept.
    if ((newFace || chosen.pointSize() != shown.pointSize()) && chosen.pointSize() > 0)
        f.size = chosen.pointSize();
    // Pairs each QFont query with its style bit, so one loop handles bold, italic, underline and
    // strike-out alike.
    const std::pair<bool (QFont::*)() const, uint8_t> styles[] = {
        {&QFont::bold, fsBold}, {&QFont::italic, fsItalic}, {&QFont::underline, fsUnderline},
        {&QFont::strikeOut, fsStrikeOut}};
    for (const auto &[has, bit] : styles) {
        if (newFace || (chosen.*has)() != (shown.*has)())
            f.style = (chosen.*has)() ? (f.style | bit) : (f.style & ~bit);
    }
    return f;
}

} // namespace

// Only builds the widgets; no control is bound yet. The page is returned without a parent and must
// be placed inside the form before BindSettings runs, because BindSettings finds controls among
// the form's children and asserts that each one exists.
QWidget *TMainForm::CreateLayoutTab()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    PageControl2 = new QTabWidget(page);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    column->addWidget(PageControl2);

    auto *margins = new QWidget;
    TSettingGrid m(margins);
    m.Real("LinksEd", QStringLiteral("Linker Seitenrand in mm:"));
    m.Real("ObenEd", QStringLiteral("Oberer Seitenrand in mm:"));
    m.Real("RechtsEd", QStringLiteral("Rechter Seitenrand in mm:"));
    m.Real("UntenEd", QStringLiteral("Unterer Seitenrand in mm:"));
    m.Real("RandBildEd", QStringLiteral("Rand um Objekte in mm:"));
    m.Real("KopfEdmm", QStringLiteral("Platz unter Kopfzeile in mm:"));
    m.Real("RandKopfEd", QStringLiteral("Linker Rand für Kopfzeile:"));
    m.Real("PlatzueberEd", QStringLiteral("Platz über Fußzeile in mm:"));
    m.Real("LinkRandFussEd", QStringLiteral("Linker Rand für Fußzeile:"));
    m.Real("LineWidthEd", QStringLiteral("Linienstärke in mm:"));
    m.Check("RahmenCheck", QStringLiteral("Rahmen um Seite"));
    m.Real("PlatzZwischenSpaltenEd", QStringLiteral("Platz zwischen Spalten mm:"));
    m.Real("LineWidthEd2", QStringLiteral("Linienstärke unter Varianten Tabelle in mm:"));
    // Rows 11 and 12 (column spacing and the line under the variants table) are hidden.
    m.HideLast(2);
    m.Finish();

    auto *fonts = new QWidget;
    TSettingGrid f(fonts);
    f.FontButton("BitBtnXP3", QStringLiteral("Schriftart für Überschrift..."));
    f.FontButton("BitBtnXP4", QStringLiteral("Schriftart für Kategoriename..."));
    f.FontButton("BitBtnXP5", QStringLiteral("Schriftart für Ankreuzfelder..."));
    f.FontButton("BitBtnXP6", QStringLiteral("Schriftart für Beschreibung..."));
    f.FontButton("BitBtnXP7", QStringLiteral("Schriftart für Feldnamen..."));
    f.FontButton("BitBtnXP10", QStringLiteral("Schriftart für Fußzeile..."));
    f.FontButton("BitBtnXP1", QStringLiteral("Schriftart für Kopfzeile..."));
    f.FontButton("BitBtnXP8", QStringLiteral("Schriftart für Tabellenüberschriften..."));
    f.FontButton("BitBtnXP9", QStringLiteral("Schriftart für Tabellentext..."));
    // Rows 7 and 8 are hidden, which are the two table font buttons.
    f.HideLast(2);
    f.Finish();

    auto *colours = new QWidget;
    TSettingGrid c(colours);
    c.Check("FarbRechtKopfCheck", QStringLiteral("Kopfzeile mit farbigem Rechteck unterlegen"));
    c.Swatch("Shape1", QStringLiteral("Farbe für Kopfzeile:"));
    c.Check("FarbrechtFussCheck", QStringLiteral("Fußzeile mit farbigem Rechteck unterlegen"));
    c.Swatch("Shape2", QStringLiteral("Farbe für Fußzeile:"));
    c.Check("UnterlegeKategorie", QStringLiteral("Kategoriename mit Hintergrundfarbe unterlegen"));
    c.Swatch("Shape3", QStringLiteral("Farbe für Unterlegung:"));
    c.Check("KatBereichUnterCheck", QStringLiteral("Kategoriebereich mit Hintergrundfarbe unterlegen"));
    c.Swatch("Shape4", QStringLiteral("Farbe für Bereich:"));
    c.Swatch("Shape7", QStringLiteral("Farbe für Formularfeldhintergrund:"));
    c.Swatch("Shape11", QStringLiteral("Farbe für Linien:"));
    c.Swatch("Shape8", QStringLiteral("Farbe für Kopfzeile der Tabelle:"));
    c.Swatch("Shape9", QStringLiteral("Farbe für Preisspalten der Tabelle:"));
    c.Swatch("Shape10", QStringLiteral("Farbe der Linie unter der Tabelle:"));
    // Rows 10 to 12 are hidden, which are the three table colours.
    c.HideLast(3);
    c.Finish();

    auto *format = new QWidget;
    TSettingGrid t(format);
    t.Check("CapsCheck", QStringLiteral("Kategorienamen in Großbuchstaben"));
    t.Check("ZentrFussCheck", QStringLiteral("Fußzeile zentriert"));
    t.Check("ZentrCheck", QStringLiteral("Überschrift zentriert"));
    t.Check("OnlyOneColumnCheck", QStringLiteral("Artikelbeschreibung mit nur einer Spalte"));
    t.Check("ArtNotBlockCheck", QStringLiteral("Artikelbeschreibung NICHT im Blocksatz"));
    t.Check("ZentrTabelleCheck", QStringLiteral("Tabelle mit Artikelvarianten zentrieren"));
    t.Radio("BildLinks", QStringLiteral("Bilder linksbündig"));
    t.Radio("BildZentr", QStringLiteral("Bilder zentriert"));
    t.Radio("BildRechts", QStringLiteral("Bilder rechtsbündig"));
    t.Check("NoLineBelowVariantsCheck", QStringLiteral("Keine Linie unter den Varianten"));
    // Rows 3 to 9 are hidden; only the capitals check and the two centring checks stay visible.
    t.HideLast(7);
    t.Finish();

    auto *headFoot = new QWidget;
    TSettingGrid h(headFoot);
    h.Text("FussEd", QStringLiteral("Fußzeile ungerade Seiten:"))->setMinimumWidth(480);
    h.Text("FussEd2", QStringLiteral("Fußzeile gerade Seiten:"))->setMinimumWidth(480);
    h.Text("KopfEd", QStringLiteral("Kopfzeile:"))->setMinimumWidth(480);
    h.Check("LogoChecked", QStringLiteral("Logo in Kopfzeile anzeigen"));
    h.Check("xchangecheck", QStringLiteral("Vertausche gerade/ungerade Fußzeilen"));
    h.Integer("FirstPageNr", QStringLiteral("Erste Seite hat Nummer:"));
    h.Finish();

    const std::pair<QWidget *, QString> tabs[] = {
        {margins, QStringLiteral("Ränder und Abstände")}, {fonts, QStringLiteral("Schriftarten")},
        {colours, QStringLiteral("Farben")},               {format, QStringLiteral("Formatierung")},
        {headFoot, QStringLiteral("Kopf- und Fußzeile")},
    };
    // The sheets get the object names TabSheet7 through TabSheet11, in the order of the table
    // above.
    int n = 7;
    for (const auto &[sheet, caption] : tabs) {
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(n++));
        PageControl2->addTab(sheet, caption);
    }
    return page;
}

// Each entry of the setting list names a control and a member of the settings record. For each
// one, this connects the control's edits to writes of that member through a pointer to member. It
// also stores a refresher that copies the member back into the control. Font settings get only
// their button connected and no refresher.
void TMainForm::BindSettings()
{
    for (const TSettingInfo &info : LayoutSettingList()) {
        const QString name = QString::fromLatin1(info.name);
        switch (info.type) {
        case TSettingType::Real: {
            auto *e = findChild<QDoubleSpinBox *>(name);
            Q_ASSERT(e);
            const TSpinRange &s = *info.spin;
            e->setDecimals(s.decimals);
            // An unbounded setting gets ±1e12. Without this, the spin box would keep its default
            // range of 0 to 99.99 and clamp larger values.
            e->setRange(s.Bounded() ? s.minValue : -1e12, s.Bounded() ? s.maxValue : 1e12);
            e->setSingleStep(s.step);
            e->setAlignment(Qt::AlignRight);
            // A typed value outside the range becomes the nearest bound instead of reverting to
            // the previous value.
            e->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
            const auto member = info.real;
            connect(e, &QDoubleSpinBox::valueChanged, this, [this, member](double v) { settings.*member = v; });
            // The refresher blocks the spin box's signals, so showing the record's value does not
            // write it back through the valueChanged handler.
            refreshers.push_back([this, e, member] {
                QSignalBlocker quiet(e);
                e->setValue(settings.*member);
            });
            break;
        }
        case TSettingType::Integer: {
            auto *e = findChild<QSpinBox *>(name);
            Q_ASSERT(e);
            const TSpinRange &s = *info.spin;
            // Bounds are cut to int, so a fractional bound is truncated.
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
            auto *e = findChild<QCheckBox *>(name);
            Q_ASSERT(e);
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
            // A TFilenameEdit with the name is looked for first; otherwise the name must belong to
            // a plain QLineEdit.
            if (auto *e = findChild<TFilenameEdit *>(name)) {
                connect(e, &TFilenameEdit::textChanged, this,
                        [this, member](const QString &text) { settings.*member = text; });
                refreshers.push_back([this, e, member] {
                    QSignalBlocker quiet(e);
                    e->setText(settings.*member);
                });
            } else {
                auto *line = findChild<QLineEdit *>(name);
                Q_ASSERT(line);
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
            auto *e = findChild<TShape *>(name);
            Q_ASSERT(e);
            const auto member = info.colour;
            // The member is read back from the swatch after the dialog closes. On cancel, the
            // swatch still holds its refreshed colour, so the member is rewritten with the same
            // value.
            connect(e, &TShape::mouseDown, this, [this, e, member] {
                ShapeMouseDown(e);
                settings.*member = e->Color();
            });
            refreshers.push_back([this, e, member] { e->SetColor(settings.*member); });
            break;
        }
        case TSettingType::Font: {
            // The font number is taken from the setting name: "FontDialog9" gives 9, which
            // kFontButtons maps to BitBtnXP1.
            const int n = name.mid(int(qstrlen("FontDialog"))).toInt();
            auto *button = findChild<QPushButton *>(QString::fromLatin1(kFontButtons[n]));
            Q_ASSERT(button);
            connect(button, &QPushButton::clicked, this, [this, n] { FontButtonClick(n); });
            break;
        }
        // The three radio buttons stand for the values 0, 1 and 2. Only the button turning on
        // writes its value, so the previous button's turn-off signal does not overwrite it.
        case TSettingType::Choice: {
            const auto member = info.integer;
            QRadioButton *buttons[3];
            for (int i = 0; i < 3; ++i) {
                buttons[i] = findChild<QRadioButton *>(QString::fromLatin1(kBildAlignButtons[i]));
                Q_ASSERT(buttons[i]);
                connect(buttons[i], &QRadioButton::toggled, this, [this, member, i](bool on) {
                    if (on)
                        settings.*member = i;
                });
            }
            // The array of pointers is copied into the lambda, so the refresher does not depend on
            // this stack frame. It checks exactly the button whose index equals the stored value.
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
    // Shows the current record in every bound control, once, at the end of binding.
    RefreshSettingControls();
}

// Controls do not watch the record themselves. After the record is changed from elsewhere, this
// must run to bring them back in line.
void TMainForm::RefreshSettingControls()
{
    // Each refresher keeps its control quiet: the record already holds the
    // value, and the picture handlers run once afterwards, not once per control.
    for (const auto &refresh : refreshers)
        refresh();
}

// One dialog per font number is created on first use, parented to the form, and reused on later
// clicks. The setting is replaced only when the dialog is accepted.
void TMainForm::FontButtonClick(int n)
{
    if (!FontDialog[n]) {
        FontDialog[n] = new QFontDialog(this);
        FontDialog[n]->setObjectName(QStringLiteral("FontDialog%1").arg(n));
        FontDialog[n]->setOption(QFontDialog::DontUseNativeDialog);
    }
    TFontSetting &setting = *settings.Font(n);
    FontDialog[n]->setCurrentFont(ShownFont(setting));
    // The dialog is read back after being preset, because it may show a different face or style
    // than the one requested. TakeFont compares the choice against what was really shown.
    const QFont shown = FontDialog[n]->currentFont();
    if (FontDialog[n]->exec() == QDialog::Accepted)
        setting = TakeFont(setting, shown, FontDialog[n]->selectedFont());
}

// A single colour dialog serves all swatches. On accept, only the swatch changes; the Colour
// handler in BindSettings then copies the swatch colour into the record.
void TMainForm::ShapeMouseDown(TShape *shape)
{
    if (!ColorDialog1) {
        ColorDialog1 = new QColorDialog(this);
        ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
        ColorDialog1->setOption(QColorDialog::DontUseNativeDialog);
    }
    ColorDialog1->setCurrentColor(ResolveColor(shape->Color()));
    if (ColorDialog1->exec() == QDialog::Accepted)
        shape->SetColor(ColorRefFromQColor(ColorDialog1->selectedColor()));
}
