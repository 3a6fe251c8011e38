// The tab "Layout" with its five sub-tabs: margins, fonts, colours,
// formatting, header and footer.

#include "gui/settings/layouttab.h"

#include "gui/main/formsession.h"
#include "gui/settings/settingbinding.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/swatch.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A grid of settings: caption left, control right, one per row.
class TSettingGrid {
public:
    // The grid becomes the layout of `page`, which then owns it. `row` is the next free row; every
    // adder below fills that row and then moves it on by one.
    explicit TSettingGrid(QWidget *page) : page(page), grid(new QGridLayout(page)) {}

    // Adds a row with a caption and a real-number spin box. When a unit is given, it goes in
    // column 2 beside the spin box.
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
    // Adds a colour swatch row, laid out like the numeric rows: caption in column 0, swatch in
    // column 1.
    TShape *Swatch(const char *name, const QString &caption)
    {
        auto *e = new TShape(page);
        Row(name, caption, e);
        return e;
    }
    // A check box carries its own caption, so it has no caption cell and spans columns 0 to 2 of
    // its row.
    QCheckBox *Check(const char *name, const QString &caption)
    {
        auto *e = new QCheckBox(caption, page);
        e->setObjectName(QString::fromLatin1(name));
        grid->addWidget(e, row++, 0, 1, 3);
        return e;
    }
    // Every radio button made here has `page` as its parent, so Qt's auto-exclusivity makes the
    // buttons of one sub-tab a single group.
    QRadioButton *Radio(const char *name, const QString &caption)
    {
        auto *e = new QRadioButton(caption, page);
        e->setObjectName(QString::fromLatin1(name));
        grid->addWidget(e, row++, 0, 1, 3);
        return e;
    }
    // The button spans columns 0 and 1, and its font label takes columns 2 and 3 of the same row.
    // The label is named after the button with Font appended, e.g. BitBtnXP3 gives BitBtnXP3Font.
    QPushButton *FontButton(const char *name, const QString &caption)
    {
        auto *e = new QPushButton(caption, page);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(260);
        grid->addWidget(e, row, 0, 1, 2, Qt::AlignLeft);
        // The font the button holds, filled in by the binding.
        auto *font = new QLabel(page);
        font->setObjectName(e->objectName() + QStringLiteral("Font"));
        grid->addWidget(font, row++, 2, 1, 2);
        return e;
    }
    // Hides the widgets of the last `rows` rows: settings that are stored but never shown.
    void HideLast(int rows)
    {
        // Walks every layout item rather than every row, because one row can hold up to three
        // widgets (caption, control, unit or font label). An item is hidden when its row is at
        // least row - rows; with 13 rows and rows = 2, that is rows 11 and 12. Items without a
        // widget are skipped.
        for (int i = 0; i < grid->count(); ++i) {
            int r, c, rs, cs;
            grid->getItemPosition(i, &r, &c, &rs, &cs);
            if (r >= row - rows && grid->itemAt(i)->widget())
                grid->itemAt(i)->widget()->hide();
        }
    }
    // Call this after the last row. The stretch on column 3 keeps the controls packed to the left,
    // and the stretch on the empty row after the last one pushes all rows to the top.
    void Finish()
    {
        grid->setColumnStretch(3, 1);
        grid->setRowStretch(row, 1);
    }

private:
    // Puts the caption built by Caption in column 0 and the control, left-aligned, in column 1.
    // The object name is set on the control itself.
    void Row(const char *name, const QString &caption, QWidget *control, const QString &unit = QString())
    {
        control->setObjectName(QString::fromLatin1(name));
        grid->addWidget(Caption(caption, control, page), row, 0);
        grid->addWidget(control, row, 1, Qt::AlignLeft);
        if (!unit.isEmpty())
            grid->addWidget(new QLabel(unit, page), row, 2);
        ++row;
    }

    QWidget *page;
    QGridLayout *grid;
    int row = 0;
};

} // namespace

TLayoutTab::TLayoutTab(TFormSession &session, QWidget *parent) : QWidget(parent)
{
    QWidget *page = this;
    auto *column = new QVBoxLayout(page);
    auto *PageControl2 = new QTabWidget(page);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    column->addWidget(PageControl2);

    // Each sub-tab page is made without a parent; addTab below reparents it into PageControl2,
    // which then owns it.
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
    // The margins grid has 13 rows (0 to 12), so this hides rows 11 and 12, the column spacing and
    // the variant-table line width, together with their captions. The controls still exist under
    // their names.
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
    // Nine font rows, so the last two, BitBtnXP8 and BitBtnXP9, are hidden together with their
    // font labels.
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
    // Thirteen colour rows; the last three, the table colours Shape8, Shape9 and Shape10, are
    // hidden with their captions.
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
    // Of the ten format rows only the first three stay visible. OnlyOneColumnCheck through
    // NoLineBelowVariantsCheck are hidden, the three radio buttons included.
    t.HideLast(7);
    t.Finish();

    auto *headFoot = new QWidget;
    TSettingGrid h(headFoot);
    // Text returns the line edit, so each header and footer field is widened right here.
    h.Text("FussEd", QStringLiteral("Fußzeile ungerade Seiten:"))->setMinimumWidth(480);
    h.Text("FussEd2", QStringLiteral("Fußzeile gerade Seiten:"))->setMinimumWidth(480);
    h.Text("KopfEd", QStringLiteral("Kopfzeile:"))->setMinimumWidth(480);
    h.Check("LogoChecked", QStringLiteral("Logo in Kopfzeile anzeigen"));
    h.Check("xchangecheck", QStringLiteral("Vertausche gerade/ungerade Fußzeilen"));
    h.Integer("FirstPageNr", QStringLiteral("Erste Seite hat Nummer:"));
    // HideLast is not called here, so all six header and footer rows show.
    h.Finish();

    const std::pair<QWidget *, QString> tabs[] = {
        {margins, QStringLiteral("Ränder und Abstände")},
        {fonts, QStringLiteral("Schriftarten")},
        {colours, QStringLiteral("Farben")},
        {format, QStringLiteral("Formatierung")},
        {headFoot, QStringLiteral("Kopf- und Fußzeile")},
    };
    // Sheet names count up from 7, so the five pages become TabSheet7 to TabSheet11, in the order
    // of `tabs`.
    int n = 7;
    for (const auto &[sheet, caption] : tabs) {
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(n++));
        PageControl2->addTab(sheet, caption);
    }
    // The binding is made last, once every named control of the five pages is already a child of
    // this tab.
    binding = new TSettingBinding(session, this);
    // Each settingsReplaced from the session runs Refresh on the binding; the tab itself is built
    // only once, here.
    connect(&session, &TFormSession::settingsReplaced, binding, &TSettingBinding::Refresh);
}
