#pragma once
// The review window of a reading of scans: the copies on the left with the
// number of their answers still to check, the page in the middle with every
// box outlined by what was read, the answers of the copy on the right. A
// click on a box or Space on an answer corrects it; the corrected table is
// saved as the command line writes it, and the results are charted and
// reported. A window of formidex-scan, which links the image libraries.

#include "core/error.h"
#include "gui/cli/loadedform.h"
#include "layout/renderer.h"
#include "scan/answers.h"
#include "scan/pagereader.h"

#include <QImage>
#include <QMainWindow>
#include <QPageLayout>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QVBoxLayout;
class TScanReading;

// The page of a copy as the reader registered it, with its boxes outlined by
// their current state at a zoom; a click on a box is told.
class TScanPageView : public QWidget {
    Q_OBJECT
public:
    explicit TScanPageView(QWidget *parent);
    // The page and its boxes (rects on the page); `copy` gives their states.
    void SetPage(const QImage &page, std::vector<TPageBox> boxes, const TCopyAnswers *copy);
    void SetMessage(const QString &message);
    void SetZoom(double zoom);
    void SetSelectedColumn(int column);
    // Where a box is drawn at the current zoom; empty when not on the page.
    QRect BoxRect(int column, int box) const;
    QSize sizeHint() const override;

signals:
    void boxClicked(int column, int box);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage page;
    QPixmap scaled;
    std::vector<TPageBox> boxes;
    const TCopyAnswers *copy = nullptr;
    QString message;
    double zoom = 0.5;
    int selectedColumn = -1;
};

class TScanReview : public QMainWindow {
    Q_OBJECT
public:
    // The form to read scans of (a project file); false with *error when it
    // cannot be opened.
    explicit TScanReview(QWidget *parent = nullptr);
    ~TScanReview() override;
    bool OpenForm(const QString &path, TError *error);

    // Reads `files` in the background with the progress dialog; the
    // reading so far is replaced (after asking when it holds corrections).
    void ReadFiles(const QStringList &files);
    // The reading in progress, if any (for tests and the benchmark).
    TScanReading *Reading() const { return reading.get(); }

    // The answer table and the review list with the corrections, as
    // --read-scans writes them, with the pictures beside them.
    bool SaveTable(const QString &path, TError *error);
    // The report of the answers with the corrections, as --report writes it.
    bool WriteReport(const QString &path, TError *error);

    // Flips box `box` of `column` of the shown copy (a run of single-answer
    // boxes takes it as its choice); undoable.
    void ClickBox(int column, int box);
    // Space on the selected answer: a check box flips, a run of choices takes
    // the next choice (none after the last).
    void FlipSelected();
    void MarkSelectedChecked();
    void NextToCheck(int step);

    const TReadResult &Result() const { return result; }
    bool HasUnsavedCorrections() const;
    // Answers listed for a look by hand that are not checked yet.
    int ToCheck(int copy) const;

    void ShowCopy(int copy);
    void SelectAnswer(int column);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TCorrection;
    struct TAnswerState {
        std::vector<TBoxReading> boxes;
        bool checked = false;
    };
    TAnswerState State(int copy, int column) const;
    void SetState(int copy, int column, const TAnswerState &state);
    void Correct(int copy, int column, std::vector<TBoxReading> boxes, const QString &what);
    void ReadingDone();
    void ChooseFiles();
    void ChooseFolder();
    void SaveTableClick();
    void ReportClick();
    bool AskToSave();
    void FillCopies();
    void FillAnswers();
    void FillPages();
    void ShowPageOf(int column);
    void RefreshResults();
    void RefreshCounts();
    TReadResult Corrected(const QString &pictureFolderName) const;

    TLoadedForm form;
    QPageLayout paper;
    TRenderContext ctx;
    std::unique_ptr<TFormReader> reader;
    std::unique_ptr<TScanReading> reading;
    std::unique_ptr<QTemporaryDir> pictureDir;
    TReadResult result;
    std::vector<TError> failures;
    std::vector<std::vector<bool>> checked;   // copy × column
    std::vector<std::pair<int, int>> toCheck; // copy, column of each answer listed
    QUndoStack undo;
    int copy = -1, shownPage = 0;
    bool resultsStale = true;

    QPushButton *readButton, *folderButton, *saveButton, *reportButton;
    QComboBox *zoomBox;
    QListWidget *copyList, *pageList;
    TScanPageView *pageView;
    QTableWidget *answerTable;
    QTabWidget *tabs;
    QWidget *resultsPage;
    QVBoxLayout *resultsLayout;
    QAction *undoAction, *redoAction, *nextAction, *previousAction, *checkedAction;
};
