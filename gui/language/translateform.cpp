/*
 * Shows the translation table as an editable grid and writes every change back. FillStringGrid
 * puts the column captions in grid row 0 and table row i in grid row i + 1, so each handler
 * subtracts 1 to reach the table. Edits pass through StringGrid1SetEditText into the table, while
 * the filling flag keeps the grid's own signals during a refill from counting as edits. Deleting a
 * row refills the grid and puts the cursor back at the same row number. Edit resets changed, fills
 * the grid, runs the dialog modally and reports whether anything changed.
 */
#include "gui/language/translateform.h"

#include "language/errortext.h"
#include "language/transtable.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Every column has this width. The Fixed resize mode keeps the user from changing it.
constexpr int kColumnWidth = 250;
// The real language columns. Columns from here up to kTransColumns are spare ones, shown only once
// they hold a text.
constexpr int kLanguageColumns = 4;

// The column's name in the interface language. Not the language menu's
// names: those stay as each language writes itself.
QString HeaderText(TTranslation &translation, int col)
{
    // Past the four names, the column number fills the template. Column 5, for example, gives
    // "Sprache 5" before translation.
    static const char *const names[] = {"Deutsch (Ausgangstext)", "Englisch", "Französisch", "Niederländisch"};
    return TextOf(col < kLanguageColumns ? Tx(names[col]) : Tx("Sprache %1", {QString::number(col)}), &translation);
}

QWidget *Panel(QWidget *parent, int height)
{
    auto *panel = new QWidget(parent);
    panel->setFixedHeight(height);
    return panel;
}

} // namespace

TTranslateForm::TTranslateForm(TTranslation &translation, QWidget *parent) : QDialog(parent), translation(translation)
{
    setObjectName(QStringLiteral("TranslateForm"));
    setWindowTitle(QStringLiteral("Übersetzen"));
    resize(705, 453);

    QWidget *top = Panel(this, 35);
    BackBtn = new QPushButton(QStringLiteral("Zurück..."), top);
    BackBtn->setObjectName(QStringLiteral("BackBtn"));
    BackBtn->setAutoDefault(false);
    auto *topRow = new QHBoxLayout(top);
    topRow->addWidget(BackBtn);
    topRow->addStretch();

    QWidget *second = Panel(this, 40);
    FilterEdit = new QLineEdit(second);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setAccessibleName(QStringLiteral("Suchtext"));
    FilterBtn = new QPushButton(QStringLiteral("Suchen"), second);
    FilterBtn->setObjectName(QStringLiteral("FilterBtn"));
    FilterBtn->setAutoDefault(false);
    DeleteRowBtn = new QPushButton(QStringLiteral("Zeile löchen"), second);
    DeleteRowBtn->setObjectName(QStringLiteral("DeleteRowBtn"));
    DeleteRowBtn->setAutoDefault(false);
    FixedColCheck = new QCheckBox(QStringLiteral("Erste Spalte fixieren"), second);
    FixedColCheck->setObjectName(QStringLiteral("FixedColCheck"));
    auto *secondRow = new QHBoxLayout(second);
    secondRow->addWidget(FilterEdit);
    secondRow->addWidget(FilterBtn);
    secondRow->addWidget(DeleteRowBtn);
    secondRow->addWidget(FixedColCheck);
    secondRow->addStretch();

    // The grid starts with one row. FillStringGrid sets the real row count.
    StringGrid1 = new QTableWidget(1, kTransColumns, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Columns cannot be moved, so a grid column always equals the table column of the same index.
    StringGrid1->horizontalHeader()->setSectionsMovable(false);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    // Both headers are hidden because row 0 holds the captions as items. The vertical header
    // appears only when the first column is fixed.
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setShowGrid(true);
    // The filter lets the grid's Del key run the row delete.
    StringGrid1->installEventFilter(this);
    // The grid's own corner button is an input too; screen readers name it.
    if (auto *corner = StringGrid1->findChild<QAbstractButton *>())
        corner->setAccessibleName(QStringLiteral("Alle Zellen auswählen"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(top);
    column->addWidget(second);
    column->addWidget(StringGrid1, 1);
    column->addWidget(StatusBar1);

    connect(BackBtn, &QPushButton::clicked, this, &TTranslateForm::BackBtnClick);
    connect(FilterBtn, &QPushButton::clicked, this, &TTranslateForm::FilterBtnClick);
    connect(DeleteRowBtn, &QPushButton::clicked, this, &TTranslateForm::DeleteRowBtnClick);
    connect(FixedColCheck, &QCheckBox::clicked, this, &TTranslateForm::FixedColCheckClick);
    // itemChanged fires for user edits and also for each setItem in FillStringGrid. The filling
    // flag tells the two apart.
    connect(StringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!filling)
            StringGrid1SetEditText(item->column(), item->row(), item->text());
    });
}

QString TTranslateForm::UpperAscii(const QString &text)
{
    // Example: "Straße é" becomes "STRAßE é"; ß and é stay as they are.
    QString upper = text;
    for (QChar &c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper;
}

bool TTranslateForm::Edit()
{
    // The flag is reset on every call, so the result covers only this one session of the dialog.
    changed = false;
    FillStringGrid();
    exec();
    return changed;
}

void TTranslateForm::FillStringGrid()
{
    filling = true;
    const int rows = translation.RowCount();
    // One extra row for the captions in row 0.
    StringGrid1->setRowCount(rows + 1);
    // The spare columns are shown only from the first that holds a text on:
    // empty, they are nobody's language.
    shownColumns = kLanguageColumns;
    for (int r = 0; r < rows; ++r)
        for (int c = shownColumns; c < kTransColumns; ++c)
            if (!translation.Cell(r, c).isEmpty())
                shownColumns = c + 1;
    for (int c = 0; c < kTransColumns; ++c)
        StringGrid1->setColumnHidden(c, c >= shownColumns || (c == 0 && FixedColCheck->isChecked()));
    for (int c = 0; c < kTransColumns; ++c) {
        auto *header = new QTableWidgetItem(HeaderText(translation, c));
        // Without ItemIsEditable the caption cells can be selected but not edited.
        header->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        header->setBackground(palette().button());
        StringGrid1->setItem(0, c, header);
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kTransColumns; ++c) {
            StringGrid1->setItem(r + 1, c, new QTableWidgetItem(translation.Cell(r, c)));
        }
    }
    // Row header i matches grid row i: the caption row keeps its caption, and every table row
    // shows its German source text.
    QStringList german{StringGrid1->item(0, 0)->text()};
    for (int r = 0; r < rows; ++r)
        german << translation.Cell(r, 0);
    StringGrid1->setVerticalHeaderLabels(german);
    filling = false;
}

void TTranslateForm::StringGrid1SetEditText(int col, int row, const QString &text)
{
    // Only grid rows 1 to RowCount are table rows. An unchanged text leaves changed as it is.
    if (row >= 1 && row <= translation.RowCount() && col >= 0 && col < kTransColumns &&
        translation.Cell(row - 1, col) != text) {
        translation.SetCell(row - 1, col, text);
        changed = true;
    }
    // The table is saved on every call, whether a cell changed or not.
    translation.SaveTranslation();
}

void TTranslateForm::FilterBtnClick()
{
    const QString wanted = UpperAscii(FilterEdit->text());
    // An empty search text does nothing.
    if (wanted.isEmpty())
        return;
    // The scan runs row by row over the shown columns, caption row included. Each hit is selected
    // and scrolled into view. Yes goes on from the next cell, and No ends the search.
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        for (int c = 0; c < shownColumns; ++c) {
            const QTableWidgetItem *item = StringGrid1->item(r, c);
            if (!item || !UpperAscii(item->text()).contains(wanted))
                continue;
            StringGrid1->setCurrentCell(r, c, QItemSelectionModel::ClearAndSelect);
            StringGrid1->scrollToItem(item, QAbstractItemView::PositionAtTop);
            StringGrid1->horizontalScrollBar()->setValue(c);
            const auto answer = QMessageBox::question(this, translation.GetMessageText(msgSearchTitle),
                                                      translation.GetMessageText(msgSearchAgainQuestion),
                                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            if (answer != QMessageBox::Yes)
                return;
        }
    }
}

void TTranslateForm::DeleteRowBtnClick()
{
    // currentRow is -1 when no cell is current, which fails the range check below.
    const int r = StringGrid1->currentRow();
    if (r >= 1 && r <= translation.RowCount()) {
        // The box shows the row's German source text. Only Yes deletes; No and Cancel both keep
        // the row.
        const auto answer =
            QMessageBox::question(this, translation.GetMessageText(msgDeleteRowQuestion), translation.Cell(r - 1, 0),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Yes) {
            translation.DeleteRow(r - 1);
            changed = true;
        }
    }
    translation.SaveTranslation();
    // The column is read before the refill, which rebuilds every item. The cursor returns to row
    // r, which after a deletion shows the row that followed. Example: deleting grid row 5 puts the
    // cursor on the former grid row 6. Deleting the last row leaves r past the end, so no cell is
    // set.
    const int col = StringGrid1->currentColumn();
    FillStringGrid();
    if (r >= 0 && r < StringGrid1->rowCount())
        StringGrid1->setCurrentCell(r, col < 0 ? 0 : col);
}

void TTranslateForm::FixedColCheckClick()
{
    // The grid has no frozen columns: the German texts move into the row
    // header, which stays in view while scrolling sideways and cannot be edited.
    const bool fixed = FixedColCheck->isChecked();
    // Column 0 and the vertical header take turns showing the German texts.
    StringGrid1->setColumnHidden(0, fixed);
    StringGrid1->verticalHeader()->setVisible(fixed);
}

// accept ends exec, so Edit returns.
void TTranslateForm::BackBtnClick() { accept(); }

// Neither QDialog::reject nor done is called, so Esc leaves the dialog open.
void TTranslateForm::reject() { DeleteRowBtnClick(); }

void TTranslateForm::closeEvent(QCloseEvent *event)
{
    // Closing hides the window; only Esc goes through reject().
    done(QDialog::Rejected);
    QDialog::closeEvent(event);
}

bool TTranslateForm::eventFilter(QObject *watched, QEvent *event)
{
    // While a cell is edited its editor takes the keys; the grid sees Del only
    // when no cell is being edited.
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // The key is consumed, so the grid does not handle Del itself.
        DeleteRowBtnClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
