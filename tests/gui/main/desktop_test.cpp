// The window as a desktop program: what it remembers between starts (its
// size and place, the files opened last), its icon, numbers written as the
// interface language writes them, and font buttons that say what they hold.

#include "tests/gui/main/windowfixture.h"

#include "core/settings.h"
#include "layout/fonts.h"
#include "tests/language/transbytes.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QtTest>

namespace {

// Main windows started one after the other over one folder: the data folder
// (with the shipped translation table and, when given, the start language)
// and the user's configuration.
struct TDesktop {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> window;

    QString Path(const QString &name) const { return dir.filePath(name); }
    TMainForm &Start(int language = -1)
    {
        window.reset();
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        const QString table = Path(QStringLiteral("translate.dat"));
        if (!QFile::exists(table)) {
            QFile::copy(QStringLiteral(FORMIDEX_TRANSLATE_DAT), table);
            QFile::setPermissions(table, QFile::ReadOwner | QFile::WriteOwner);
        }
        if (language >= 0) {
            QFile options(Path(QStringLiteral("options.dat")));
            if (options.open(QIODevice::WriteOnly))
                options.write(Int32Bytes(language));
        }
        window =
            std::make_unique<TMainForm>(QStringList(), dir.path() + QLatin1Char('/'), dir.path() + QLatin1Char('/'));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the main window was not exposed");
        Ctl<QTimer>(*window, "Timer1")->stop();
        return *window;
    }
    // A copy of the shipped sample named `name` in the folder.
    QString Sample(const QString &name)
    {
        const QString path = Path(name);
        QFile::copy(QStringLiteral(FORMIDEX_DATA_DIR "/test.fdx"), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
};

// The items of "Zuletzt geöffnet" as the menu shows them.
QStringList RecentItems(TMainForm &w)
{
    QStringList items;
    for (QAction *a : Ctl<QMenu>(w, "ZuletztGeoeffnet1")->actions())
        items << a->text();
    return items;
}

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void windowKeepsItsPlaceAndIcon();
    void recentFilesAcrossStarts();
    void recentFilesKeepEightNewestFirst();
    void numbersFollowTheInterfaceLanguage_data();
    void numbersFollowTheInterfaceLanguage();
    void fontButtonsTellTheFontAndOpenOnIt();
};

void DesktopTest::windowKeepsItsPlaceAndIcon()
{
    TDesktop d;
    TMainForm &first = d.Start();
    const QList<QSize> sizes = first.windowIcon().availableSizes();
    QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(256, 256)), "the program's icon in its sizes");
    first.resize(900, 700);
    QVERIFY(first.close());
    TMainForm &second = d.Start();
    QCOMPARE(second.size(), QSize(900, 700));
    second.showMaximized();
    QVERIFY(second.close());
    QVERIFY(d.Start().windowState() & Qt::WindowMaximized);
}

void DesktopTest::recentFilesAcrossStarts()
{
    TDesktop d;
    TMainForm &w = d.Start();
    QCOMPARE(RecentItems(w), QStringList());
    QVERIFY(!Ctl<QMenu>(w, "ZuletztGeoeffnet1")->isEnabled());
    const QString a = d.Sample(QStringLiteral("a.fdx"));
    QVERIFY(w.OpenFileWithName(a));
    // Saved under another name, that one comes first.
    const QString b = d.Path(QStringLiteral("b.fdx"));
    {
        TModalScript save;
        save.Then(ChooseFile(b));
        Ctl<QAction>(w, "Speichernunter1")->trigger();
        WaitFor(save);
    }
    QCOMPARE(RecentItems(w), (QStringList{"&1 b.fdx", "&2 a.fdx"}));
    QVERIFY(w.close());

    TMainForm &again = d.Start();
    QCOMPARE(RecentItems(again), (QStringList{"&1 b.fdx", "&2 a.fdx"}));
    QCOMPARE(Ctl<QAction>(again, "ZuletztGeoeffnet2")->shortcut(), QKeySequence(QStringLiteral("Alt+2")));
    QCOMPARE(Ctl<QAction>(again, "ZuletztGeoeffnet2")->toolTip(), a);
    // Alt+2 opens a.fdx, which goes first again.
    QTest::keyClick(&again, Qt::Key_2, Qt::AltModifier);
    QCOMPARE(again.Session().Doc().afilename, a);
    QCOMPARE(RecentItems(again), (QStringList{"&1 a.fdx", "&2 b.fdx"}));

    // A file gone since leaves the list with a message, and nothing else changes.
    QVERIFY(QFile::remove(b));
    TMessageSeen told;
    TModalScript gone;
    gone.Then(Answer(QMessageBox::Ok, &told));
    Ctl<QAction>(again, "ZuletztGeoeffnet2")->trigger();
    WaitFor(gone);
    QVERIFY2(told.text.contains(b), qPrintable(told.text));
    QCOMPARE(told.icon, QMessageBox::Warning);
    QCOMPARE(again.Session().Doc().afilename, a);
    QCOMPARE(RecentItems(again), QStringList{"&1 a.fdx"});
}

void DesktopTest::recentFilesKeepEightNewestFirst()
{
    TDesktop d;
    TMainForm &w = d.Start();
    for (int i = 1; i <= 10; ++i)
        QVERIFY(w.OpenFileWithName(d.Sample(QStringLiteral("f%1.fdx").arg(i))));
    QVERIFY(w.OpenFileWithName(d.Path(QStringLiteral("f7.fdx"))));
    QCOMPARE(RecentItems(w), (QStringList{"&1 f7.fdx", "&2 f10.fdx", "&3 f9.fdx", "&4 f8.fdx", "&5 f6.fdx", "&6 f5.fdx",
                                          "&7 f4.fdx", "&8 f3.fdx"}));
}

void DesktopTest::numbersFollowTheInterfaceLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Deutsch") << 0 << "12,00"
                             << "7,5";
    QTest::newRow("English") << 1 << "12.00"
                             << "7.5";
    QTest::newRow("Français") << 2 << "12,00"
                              << "7,5";
    QTest::newRow("Nederlands") << 3 << "12,00"
                                << "7,5";
}

void DesktopTest::numbersFollowTheInterfaceLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    TDesktop d;
    TMainForm &w = d.Start(language);
    // The left page margin in mm, 12 in a new form.
    auto *margin = Ctl<QDoubleSpinBox>(w, "LinksEd");
    QCOMPARE(margin->text(), shown);
    margin->selectAll();
    QTest::keyClicks(margin, typed);
    QTest::keyClick(margin, Qt::Key_Enter);
    QCOMPARE(margin->value(), 7.5);
    QCOMPARE(w.Session().Settings().LinksEd, 7.5);
}

void DesktopTest::fontButtonsTellTheFontAndOpenOnIt()
{
    TDesktop d;
    TMainForm &w = d.Start(1);
    // The category name's font: Arial Black, 24 pt, bold in a new form.
    Ctl<QTabWidget>(w, "PageControl1")->setCurrentIndex(3);
    Ctl<QTabWidget>(w, "PageControl2")->setCurrentIndex(1);
    const TFontSetting setting = *w.Session().Settings().Font(2);
    QCOMPARE(setting.name, QStringLiteral("Arial Black"));
    const QFontInfo printed(MakeFont(setting, 100));
    QString expected = QStringLiteral("Arial Black, 24 pt, bold");
    if (printed.family() != setting.name)
        expected += QStringLiteral(" – printed in ") + printed.family() + QLatin1Char(' ') + printed.styleName();
    auto *label = Ctl<QLabel>(w, "BitBtnXP4Font");
    QCOMPARE(label->text(), expected);
    QCOMPARE(Ctl<QPushButton>(w, "BitBtnXP4")->accessibleDescription(), expected);

    // The dialog opens on the face and style that print, at the setting's size.
    // (Each script in a block of its own: a finished script still watching
    // would reject the same dialog shown again.)
    QFont opened;
    {
        TModalScript look;
        look.Then([&opened](QWidget *dialog) {
            auto *fonts = qobject_cast<QFontDialog *>(dialog);
            QVERIFY(fonts);
            opened = fonts->currentFont();
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        });
        Ctl<QPushButton>(w, "BitBtnXP4")->click();
        WaitFor(look);
    }
    QCOMPARE(opened.family(), printed.family());
    QCOMPARE(QFontDatabase::styleString(opened), printed.styleName());
    QCOMPARE(opened.pointSize(), 24);
    QCOMPARE(label->text(), expected);

    // Another face chosen: the label says so at once.
    TModalScript choose;
    choose.Then([](QWidget *dialog) {
        auto *fonts = qobject_cast<QFontDialog *>(dialog);
        QVERIFY(fonts);
        fonts->setCurrentFont(QFontDatabase::font(QStringLiteral("Liberation Serif"), QStringLiteral("Italic"), 12));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    Ctl<QPushButton>(w, "BitBtnXP4")->click();
    WaitFor(choose);
    QCOMPARE(label->text(), QStringLiteral("Liberation Serif, 12 pt, italic"));
}

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
