/*
 * Keeps the recent-file list in the user's settings store and rebuilds the menu from it after each
 * change. Add and Remove read the stored list through Files, edit it and pass it to Store, which
 * writes it back and calls Show. Show makes one item per path, and triggering an item emits
 * fileChosen with that path. The object caches nothing, so every call reads the settings again.
 */
#include "gui/main/recentfiles.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace {
const QString kKey = QStringLiteral("RecentFiles");
}

std::unique_ptr<QSettings> UserSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("formidex"),
                                       QStringLiteral("formidex"));
}

TRecentFiles::TRecentFiles(QMenu *menu, QObject *parent) : QObject(parent), menu(menu)
{
    menu->setToolTipsVisible(true);
}

QStringList TRecentFiles::Files() const
{
    QStringList files = UserSettings()->value(kKey).toStringList();
    // Empty entries are dropped and the result is cut to kMaxFiles, so a longer stored list still
    // gives eight items at most.
    files.removeAll(QString());
    return files.mid(0, kMaxFiles);
}

void TRecentFiles::Add(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = Files();
    // Removing before prepending keeps each path once: adding the third of five stored paths moves
    // it to the front and leaves five entries.
    files.removeAll(absolute);
    files.prepend(absolute);
    Store(files.mid(0, kMaxFiles));
}

void TRecentFiles::Remove(const QString &path)
{
    QStringList files = Files();
    files.removeAll(QFileInfo(path).absoluteFilePath());
    Store(files);
}

void TRecentFiles::Store(const QStringList &files)
{
    UserSettings()->setValue(kKey, files);
    Show();
}

void TRecentFiles::Show()
{
    menu->clear();
    const QStringList files = Files();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        // "&1 test.fdx"; the whole path as the tip.
        QAction *item = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        item->setObjectName(QStringLiteral("ZuletztGeoeffnet%1").arg(i + 1));
        item->setToolTip(path);
        // The list is capped at eight, so i runs 0..7 and the keys stay within Alt+1 … Alt+8.
        item->setShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + i)));
        connect(item, &QAction::triggered, this, [this, path] { emit fileChosen(path); });
    }
    menu->setEnabled(!files.isEmpty());
}
