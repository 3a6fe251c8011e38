#pragma once
// Reading scans in the background for the review window: the reader runs on
// a thread of its own and tells how far it has come through a few counters
// that the progress dialog looks at ten times a second, so the reading is
// not slowed by the window and the window is never held up by the reading.

#include "core/error.h"
#include "layout/renderer.h"
#include "scan/scanreader.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

class TScanReading : public QObject {
    Q_OBJECT
public:
    // `ctx` must outlive the reading.
    TScanReading(const TRenderContext &ctx, QStringList files, TScanOptions options, QObject *parent = nullptr);
    ~TScanReading() override;

    void Start();
    // No further page is begun; what was read stays and finished() follows.
    void Cancel() { cancel = true; }
    bool Cancelled() const { return cancel; }
    bool Running() const;
    // Blocks until the reading is done (for a window that closes).
    void Wait();

    TScanProgress Progress() const;
    TReadResult &Result() { return result; }
    const std::vector<TError> &Failures() const { return failures; }

signals:
    void finished();

private:
    TRenderContext ctx;
    QStringList files;
    TScanOptions options;
    std::atomic<bool> cancel{false};
    std::atomic<int> pagesRead{0}, pages{0}, copies{0};
    QThread *thread = nullptr;
    TReadResult result;
    std::vector<TError> failures;
};

// Pages read of pages, copies found and the time left of a reading, with a
// button that cancels it.
class TScanProgressDialog : public QDialog {
    Q_OBJECT
public:
    TScanProgressDialog(TScanReading *reading, QWidget *parent);
    // Shows the counters now (the timer does so ten times a second).
    void Refresh();

private:
    TScanReading *reading;
    QElapsedTimer clock;
    QTimer *timer;
    QLabel *pagesLabel, *copiesLabel, *timeLabel;
    QProgressBar *bar;
    QPushButton *cancelButton;
};
