// The review window from end to end on scans of a real print: the form is
// printed by `formidex --export-pdf --scannable --copies 3`, drawn by
// pdftoppm, filled in with a pen, with three mistakes a person corrects in
// the window: a box ticked by mistake, a box left empty, a single-answer run
// with two choices. The window reads the scans on its thread, its table as
// read is the command line's to the byte, and corrected it is the truth.

#include "../../scan/scanfixture.h"
#include "gui/cli/readscans.h"
#include "gui/scan/scanreading.h"
#include "gui/scan/scanreview.h"
#include "layout/startup.h"
#include "reviewscans.h"

#include <QChartView>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace {

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int Column(const TReadResult &result, const char *name)
{
    for (size_t c = 0; c < result.columns.size(); ++c)
        if (result.columns[c].name == QLatin1String(name))
            return int(c);
    return -1;
}

} // namespace

class ScanReviewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsCorrectsAndSavesTheTruth();
    void cancelKeepsWhatWasRead();

private:
    QTemporaryDir dir;
    TReviewScans made;
};

void ScanReviewTest::initTestCase()
{
    QVERIFY(dir.isValid());
    // The designer's data folder and so its language, as formidex-scan takes it.
    StartUp(QFileInfo(QStringLiteral(FORMIDEX_PROGRAM)).absolutePath());
    QString reason;
    QVERIFY2(MakeReviewScans(QStringLiteral(FORMIDEX_PROGRAM), dir.path(), false, &made, &reason), qPrintable(reason));
}

void ScanReviewTest::readsCorrectsAndSavesTheTruth()
{
    const QString &formPath = made.form;
    const QStringList &scans = made.scans;
    TTestForm form;
    QuestionnaireForm(form);
    const TPrintedForm printed(form.Context());
    const auto column = [&](const char *name) {
        for (size_t c = 0; c < printed.Columns().size(); ++c)
            if (printed.Columns()[c].name == QLatin1String(name))
                return int(c);
        return -1;
    };
    const int news = column("Person.Newsletter"), choice = column("Person.Auswahl"), again = column("Besuch.wieder");

    TScanReview window;
    TError error;
    QVERIFY(window.OpenForm(formPath, &error));
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.ReadFiles(scans);
    QVERIFY(window.Reading());
    QVERIFY(window.findChild<TScanProgressDialog *>());
    QTRY_VERIFY_WITH_TIMEOUT(!window.Reading(), 120000);
    const TReadResult &result = window.Result();
    QCOMPARE(int(result.copies.size()), 3);
    QCOMPARE(result.pagesRead, 6);
    QCOMPARE(window.findChild<QListWidget *>(QStringLiteral("CopyList"))->count(), 3);
    QCOMPARE(window.ToCheck(1), 1);
    QCOMPARE(Column(result, "Person.Auswahl"), choice);

    // As read, the table and the review list are the command line's.
    QVERIFY(window.SaveTable(dir.filePath(QStringLiteral("read.csv")), &error));
    QProcess cli;
    cli.start(QStringLiteral(FORMIDEX_PROGRAM),
              QStringList{QStringLiteral("--read-scans"), dir.filePath(QStringLiteral("cli.csv")), formPath} + scans);
    QVERIFY(cli.waitForFinished(120000));
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(Bytes(dir.filePath(QStringLiteral("read.csv"))), Bytes(dir.filePath(QStringLiteral("cli.csv"))));
    QCOMPARE(Bytes(dir.filePath(QStringLiteral("read.pruefen.csv"))),
             Bytes(dir.filePath(QStringLiteral("cli.pruefen.csv"))));
    QVERIFY(!window.HasUnsavedCorrections());

    // F8 goes to the one answer listed: copy 2's two choices.
    auto *table = window.findChild<QTableWidget *>(QStringLiteral("AnswerTable"));
    window.ShowCopy(0);
    QApplication::setActiveWindow(&window);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_F8);
    QCOMPARE(window.findChild<QListWidget *>(QStringLiteral("CopyList"))->currentRow(), 1);
    QCOMPARE(table->currentRow(), choice);

    // A click on "ja" takes it as the choice.
    auto *view = window.findChild<TScanPageView *>();
    QVERIFY(view);
    QRect box = view->BoxRect(choice, 0);
    QVERIFY(!box.isEmpty());
    QTest::mouseClick(view, Qt::LeftButton, {}, box.center());
    QCOMPARE(result.copies[1].values[size_t(choice)], QStringLiteral("ja"));
    QCOMPARE(window.ToCheck(1), 0);
    QCOMPARE(table->item(choice, 3)->text().isEmpty(), false);

    // A click on copy 1's newsletter flips it off.
    window.ShowCopy(0);
    window.SelectAnswer(news);
    box = view->BoxRect(news, 0);
    QVERIFY(!box.isEmpty());
    QTest::mouseClick(view, Qt::LeftButton, {}, box.center());
    QCOMPARE(result.copies[0].values[size_t(news)], QStringLiteral("0"));

    // Space on copy 3's "wieder" flips it on; undo takes it back, redo again.
    window.ShowCopy(2);
    window.SelectAnswer(again);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Space);
    QCOMPARE(result.copies[2].values[size_t(again)], QStringLiteral("1"));
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(result.copies[2].values[size_t(again)], QStringLiteral("0"));
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(result.copies[2].values[size_t(again)], QStringLiteral("1"));
    QVERIFY(window.HasUnsavedCorrections());

    // The results tab counts the corrected answers.
    window.findChild<QTabWidget *>(QStringLiteral("ReviewTabs"))->setCurrentIndex(1);
    QVERIFY(!window.findChildren<QChartView *>().isEmpty());

    const QString out = dir.filePath(QStringLiteral("out.csv"));
    QVERIFY(window.SaveTable(out, &error));
    QVERIFY(!window.HasUnsavedCorrections());
    QCOMPARE(QString::fromUtf8(Bytes(out)), QString::fromUtf8(ReviewScansTruth()));
    // The answer listed keeps its row in the review list, with its value as corrected.
    QVERIFY(QString::fromUtf8(Bytes(ReviewTablePath(out))).contains(QStringLiteral("\r\n2,1,Person.Auswahl,ja,")));

    const QString report = dir.filePath(QStringLiteral("report.pdf"));
    QVERIFY(window.WriteReport(report, &error));
    QVERIFY(Bytes(report).startsWith("%PDF"));
}

// Cancelled while it reads, the window keeps the pages read: fewer than
// asked for, each counted, and the copies they make.
void ScanReviewTest::cancelKeepsWhatWasRead()
{
    QStringList pages;
    for (int i = 0; i < 20; ++i)
        pages += made.scans;
    TScanReview window;
    TError error;
    QVERIFY(window.OpenForm(made.form, &error));
    window.show();
    window.ReadFiles(pages);
    QVERIFY(window.Reading());
    QTRY_VERIFY_WITH_TIMEOUT(window.Reading()->Progress().pagesRead >= 6, 120000);
    window.Reading()->Cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!window.Reading(), 120000);
    const TReadResult &result = window.Result();
    QVERIFY(result.pagesRead >= 6);
    QVERIFY(result.pagesRead < pages.size());
    QCOMPARE(int(result.copies.size()), 3);
}

QTEST_MAIN(ScanReviewTest)
#include "scanreview_test.moc"
