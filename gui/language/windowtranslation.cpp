/*
 * Replaces the visible texts of one window's object tree, or of every parentless top-level window,
 * with their translations. TranslateComponents walks the objects breadth first, taking each
 * owner's children in reverse order, and calls TranslateObject on each as it is found.
 * TranslateObject decides by kind which texts change. Kinds that IsWhole names are translated
 * themselves, but their children are never visited. A TSaveHold spans the walk, so lookups do not
 * save the table one by one. InterfaceLocale maps a language index to a locale, and
 * LoadToolkitTranslation installs the matching qtbase translator.
 */
#include "gui/language/windowtranslation.h"

#include "gui/widgets/filenameedit.h"
#include "gui/widgets/swatch.h"
#include "language/transtable.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>

#include <deque>
#include <functional>
#include <iterator>
#include <vector>

namespace {

// Keeps lookups from writing translate.dat until the walk is over.
class TSaveHold {
public:
    // HoldSaves runs on construction and ReleaseSaves on destruction, so the release also happens
    // on an early exit. Copying is deleted so that the release runs only once.
    explicit TSaveHold(TTranslation &t) : t_(t) { t_.HoldSaves(); }
    ~TSaveHold() { t_.ReleaseSaves(); }
    TSaveHold(const TSaveHold &) = delete;
    TSaveHold &operator=(const TSaveHold &) = delete;

private:
    TTranslation &t_;
};

// The tab widget that shows `page` as one of its tabs, or null.
QTabWidget *TabOwner(QWidget *page)
{
    // A tab page's parent is the tab widget's inner stack, whose parent is the tab widget. indexOf
    // confirms that the page really is one of the tabs.
    QWidget *stack = page->parentWidget();
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

// A tool tip the action was given, not the one Qt derives from its text.
QString OwnHint(const QAction *action)
{
    // Example: the text "&Öffnen..." gives "Öffnen". A tool tip equal to that is the one Qt
    // derives, so the function returns an empty text, and Translate skips empty texts.
    QString derived = action->text();
    derived.remove(QLatin1Char('&'));
    if (derived.endsWith(QStringLiteral("...")))
        derived.chop(3);
    const QString hint = action->toolTip();
    return hint == derived.trimmed() ? QString() : hint;
}

// An empty text is left alone: setting it again could clear a label's
// picture or an edit's undo history for nothing.
template <class Setter> void Translate(TTranslation &t, const QString &text, Setter set)
{
    if (!text.isEmpty())
        set(t.TranslateText(text));
}

void TranslateHint(TTranslation &t, QWidget *w)
{
    Translate(t, w->toolTip(), [w](const QString &s) { w->setToolTip(s); });
}

// The name a screen reader speaks, where a control has one of its own.
void TranslateName(TTranslation &t, QWidget *w)
{
    Translate(t, w->accessibleName(), [w](const QString &s) { w->setAccessibleName(s); });
}

// Each block is looked up on its own and the results are joined again with newlines. A memo of
// three lines makes three lookups.
void TranslateMemo(TTranslation &t, QTextDocument *doc, const std::function<void(const QString &)> &setText)
{
    QStringList lines;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines << t.TranslateText(b.text());
    setText(lines.join(QLatin1Char('\n')));
}

// The class table: which texts of `o` are translated, in which order.
void TranslateObject(TTranslation &t, QObject *o)
{
    if (auto *action = qobject_cast<QAction *>(o)) {
        // A menu's own action is its caption, translated with the menu so
        // that it comes before the menu's items.
        if (action->menu() && action->menu()->menuAction() == action)
            return;
        // The hint is read before the text changes. Afterwards a derived tool tip would follow the
        // new text and could no longer be told from one of its own.
        const QString hint = OwnHint(action);
        Translate(t, action->text(), [action](const QString &s) { action->setText(s); });
        Translate(t, hint, [action](const QString &s) { action->setToolTip(s); });
        return;
    }
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return;
    if (auto *menu = qobject_cast<QMenu *>(w)) {
        Translate(t, menu->title(), [menu](const QString &s) { menu->setTitle(s); });
        return;
    }
    // QCheckBox and QRadioButton are both QAbstractButton, so they must be tested before the
    // general button branch. A check box gets its hint translated; a radio button does not.
    if (auto *check = qobject_cast<QCheckBox *>(w)) {
        TranslateHint(t, check);
        Translate(t, check->text(), [check](const QString &s) { check->setText(s); });
    } else if (auto *label = qobject_cast<QLabel *>(w)) {
        Translate(t, label->text(), [label](const QString &s) { label->setText(s); });
    } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
        Translate(t, radio->text(), [radio](const QString &s) { radio->setText(s); });
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        Translate(t, button->text(), [button](const QString &s) { button->setText(s); });
        TranslateHint(t, button);
    } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
        Translate(t, group->title(), [group](const QString &s) { group->setTitle(s); });
        TranslateHint(t, group);
    } else if (qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<TShape *>(w)) {
        TranslateHint(t, w);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        for (int i = 0; i < combo->count(); ++i) {
            // The current index is read before each item is renamed and set again after it, so the
            // combo keeps the same item selected.
            const int selected = combo->currentIndex();
            Translate(t, combo->itemText(i), [combo, i](const QString &s) { combo->setItemText(i, s); });
            combo->setCurrentIndex(selected);
        }
    } else if (auto *grid = qobject_cast<QTableWidget *>(w)) {
        // Only the column captions are translated, not the cells.
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (QTableWidgetItem *item = grid->horizontalHeaderItem(c))
                Translate(t, item->text(), [item](const QString &s) { item->setText(s); });
        }
        if (auto *corner = grid->findChild<QAbstractButton *>())
            TranslateName(t, corner);
    } else if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
        if (QTreeWidgetItem *header = tree->headerItem()) {
            for (int c = 0; c < tree->columnCount(); ++c)
                Translate(t, header->text(c), [header, c](const QString &s) { header->setText(c, s); });
        }
    } else if (auto *files = qobject_cast<TFilenameEdit *>(w)) {
        // The file name is the user's; the filter its dialog shows and the
        // browse button's hint are ours.
        Translate(t, files->filter(), [files](const QString &s) { files->setFilter(s); });
        TranslateHint(t, files->BrowseButton());
        TranslateName(t, files->BrowseButton());
        TranslateName(t, files->Edit());
    } else if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
        // The filters are translated as one text joined by ";;". setNameFilter takes such a text
        // as several filters.
        Translate(t, dialog->nameFilters().join(QStringLiteral(";;")),
                  [dialog](const QString &s) { dialog->setNameFilter(s); });
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
        // An empty memo is left alone.
        if (!memo->document()->isEmpty())
            TranslateMemo(t, memo->document(), [memo](const QString &s) { memo->setPlainText(s); });
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        Translate(t, edit->text(), [edit](const QString &s) { edit->setText(s); });
    } else if (w->isWindow()) {
        Translate(t, w->windowTitle(), [w](const QString &s) { w->setWindowTitle(s); });
    } else if (QTabWidget *tabs = TabOwner(w)) {
        const int index = tabs->indexOf(w);
        Translate(t, tabs->tabText(index), [tabs, index](const QString &s) { tabs->setTabText(index, s); });
    }
    // The accessible name is translated last, for every widget that reaches this line. Menus
    // return earlier and keep theirs.
    TranslateName(t, w);
}

// Objects whose children are parts of one control, not components of their
// own: they are never visited. Excluded kinds among them keep their texts.
bool IsWhole(const QObject *o)
{
    // These kinds are translated as a whole by TranslateObject. Their inner children, such as a
    // spin box's line edit, are never visited.
    return qobject_cast<const QAbstractButton *>(o) || qobject_cast<const QLabel *>(o) ||
           qobject_cast<const QLineEdit *>(o) || qobject_cast<const QAbstractSpinBox *>(o) ||
           qobject_cast<const QComboBox *>(o) || qobject_cast<const QAbstractItemView *>(o) ||
           qobject_cast<const QPlainTextEdit *>(o) || qobject_cast<const QTextEdit *>(o) ||
           qobject_cast<const QTabBar *>(o) || qobject_cast<const QScrollBar *>(o) ||
           qobject_cast<const QStatusBar *>(o) || qobject_cast<const TFilenameEdit *>(o) ||
           qobject_cast<const TShape *>(o) || qobject_cast<const QFileDialog *>(o) ||
           qobject_cast<const QFontDialog *>(o) || qobject_cast<const QColorDialog *>(o) ||
           qobject_cast<const QPrintDialog *>(o);
}

} // namespace

void TranslateComponents(TTranslation &translation, QObject *root)
{
    TSaveHold hold(translation);
    std::deque<QObject *> queue;
    std::vector<QObject *> found;
    if (root) {
        queue.push_back(root);
        // TranslateObject is never called on the root, so a root that is a window has its title
        // translated here.
        auto *window = qobject_cast<QWidget *>(root);
        if (window && window->isWindow())
            Translate(translation, window->windowTitle(), [window](const QString &s) { window->setWindowTitle(s); });
    } else {
        // The application's windows have no parent; they are its components.
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
            if (!(*it)->parent()) {
                found.push_back(*it);
                TranslateObject(translation, *it);
            }
        }
        queue.assign(found.begin(), found.end());
    }
    // Children are translated when they are found, before any of their own children. Example: a
    // window with children A and B, in that order, where A has a child C, translates B, then A,
    // then C.
    while (!queue.empty()) {
        found.clear();
        QObject *owner = queue.front();
        if (!IsWhole(owner)) {
            const QObjectList &children = owner->children();
            for (auto it = children.crbegin(); it != children.crend(); ++it) {
                found.push_back(*it);
                TranslateObject(translation, *it);
            }
        }
        queue.pop_front();
        queue.insert(queue.end(), found.begin(), found.end());
    }
}

QLocale InterfaceLocale(int language)
{
    static const char *const names[] = {"de", "en", "fr", "nl"};
    // An index outside 0 to 3 falls back to German; 5, for example, gives German.
    return language >= 0 && language < int(std::size(names)) ? QLocale(QLatin1String(names[language]))
                                                             : QLocale(QLocale::German);
}

void LoadToolkitTranslation(int language)
{
    // One toolkit language at a time: a new choice replaces the last one.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    // An index outside 0 to 3 only removes the previous translator, leaving none installed.
    if (language < 0 || language > 3)
        return;
    auto *toolkit = new QTranslator(QCoreApplication::instance());
    // This loads, for example, qtbase_fr from Qt's translations path. If loading or installing
    // fails, the new translator is deleted and none stays installed.
    if (!toolkit->load(InterfaceLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(toolkit)) {
        delete toolkit;
        return;
    }
    installed = toolkit;
}
