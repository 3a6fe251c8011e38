#pragma once
// The menu "Zuletzt geöffnet": the last eight project files opened or saved,
// newest first, each on Alt+1 … Alt+8, kept in the user's configuration
// across starts.

#include <QObject>
#include <QStringList>

#include <memory>

class QMenu;
class QSettings;

// The program's own settings of the user (window state, recent files):
// $XDG_CONFIG_HOME/formidex/formidex.conf.
std::unique_ptr<QSettings> UserSettings();

class TRecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxFiles = 8;
    // Fills `menu` and keeps it up to date; the items are made by Show, so a
    // file name never passes through the window's start-up translation.
    TRecentFiles(QMenu *menu, QObject *parent);
    QStringList Files() const;
    // Puts `path` first (once, as an absolute path), the oldest beyond eight off.
    void Add(const QString &path);
    void Remove(const QString &path);
    // Makes the menu's items from the stored list.
    void Show();

signals:
    void fileChosen(const QString &path);

private:
    void Store(const QStringList &files);
    QMenu *menu;
};
