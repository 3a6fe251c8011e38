/*
 * Runs ReadScans on a worker thread while a modal dialog polls its progress. The constructor
 * points the options' cancel flag and progress callback at atomic members: the worker writes them,
 * and Progress() reads them. Start() creates the thread and passes on its end as finished(). The
 * dialog polls every 100 ms, shows pages and copies, estimates the time left from the rate so far,
 * and closes when the reading finishes.
 */
#include "gui/scan/scanreading.h"

#include "gui/cli/arguments.h"
#include "language/errortext.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Say(const TText &text) { return TextOf(text, MessageTable()); }

} // namespace

TScanReading::TScanReading(const TRenderContext &ctx, QStringList files, TScanOptions options, QObject *parent)
    : QObject(parent), ctx(ctx), files(std::move(files)), options(std::move(options))
{
    // The reader sees the atomic cancel flag through this pointer, so a Cancel() from the window
    // takes effect at the reader's next check.
    this->options.cancel = &cancel;
    this->options.yieldToWindow = true;
    // Runs from inside ReadScans and only stores into atomics, so the dialog's timer can read them
    // on the window's thread without a lock.
    this->options.progress = [this](const TScanProgress &p) {
        pages = p.pages;
        copies = p.copies;
        pagesRead = p.pagesRead;
    };
}

TScanReading::~TScanReading()
{
    // Cancelling before waiting means that destroying the object mid-reading stops at the next
    // page instead of blocking until every file is read.
    Cancel();
    Wait();
}

void TScanReading::Start()
{
    // The worker writes result and failures. They should only be read after the thread has ended,
    // which is why the window calls Wait() before taking them.
    thread = QThread::create([this] { result = ReadScans(ctx, files, options, &failures); });
    // Passes the thread's end on as this object's own finished() signal.
    connect(thread, &QThread::finished, this, &TScanReading::finished);
    thread->start();
}

bool TScanReading::Running() const { return thread && thread->isRunning(); }

void TScanReading::Wait()
{
    if (!thread)
        return;
    // The QThread is deleted only after it has ended. The pointer is then cleared, so a second
    // Wait(), as from the destructor after the window took the result, does nothing.
    thread->wait();
    delete thread;
    thread = nullptr;
}

TScanProgress TScanReading::Progress() const
{
    TScanProgress p;
    p.pagesRead = pagesRead;
    p.pages = pages;
    p.copies = copies;
    return p;
}

TScanProgressDialog::TScanProgressDialog(TScanReading *reading, QWidget *parent)
    : QDialog(parent), reading(reading), timer(new QTimer(this))
{
    setObjectName(QStringLiteral("ScanProgressDialog"));
    setWindowTitle(Say(Tx("Scans werden gelesen")));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    const auto label = [&](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        layout->addWidget(l);
        return l;
    };
    pagesLabel = label("PagesLabel");
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("ProgressBar"));
    bar->setAccessibleName(Say(Tx("Gelesene Seiten")));
    layout->addWidget(bar);
    copiesLabel = label("CopiesLabel");
    timeLabel = label("TimeLabel");
    cancelButton = new QPushButton(Say(Tx("Abbrechen")), this);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    cancelButton->setAccessibleName(Say(Tx("Lesen abbrechen")));
    layout->addWidget(cancelButton, 0, Qt::AlignRight);
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        this->reading->Cancel();
        cancelButton->setEnabled(false);
        timeLabel->setText(Say(Tx("Wird abgebrochen; das Gelesene bleibt.")));
    });
    connect(timer, &QTimer::timeout, this, &TScanProgressDialog::Refresh);
    connect(reading, &TScanReading::finished, this, &QDialog::accept);
    clock.start();
    timer->start(100);
    resize(420, sizeHint().height());
    Refresh();
}

void TScanProgressDialog::Refresh()
{
    const TScanProgress p = reading->Progress();
    // The range is at least 0..1. A 0..0 range makes a QProgressBar show a busy indicator, which
    // would happen before the page count is known.
    bar->setRange(0, std::max(1, p.pages));
    bar->setValue(p.pagesRead);
    pagesLabel->setText(Say(Tx("%1 von %2 Seiten gelesen", {QString::number(p.pagesRead), QString::number(p.pages)})));
    copiesLabel->setText(Say(Tx("%1 Kopien gefunden", {QString::number(p.copies)})));
    // After a cancel, the time label keeps the message set by the cancel button.
    if (reading->Cancelled())
        return;
    if (p.pagesRead == 0) {
        timeLabel->setText(Say(Tx("Restzeit wird geschätzt...")));
        return;
    }
    // Seconds per page so far, times pages left. For example, 20 s for 10 of 50 pages gives 2 s ×
    // 40 = 80 s, which is shown as 1 min 20 s.
    const double left = clock.elapsed() / 1000.0 / p.pagesRead * (p.pages - p.pagesRead);
    const int seconds = int(std::ceil(left));
    timeLabel->setText(
        seconds >= 60 ? Say(Tx("noch etwa %1 min %2 s", {QString::number(seconds / 60), QString::number(seconds % 60)}))
                      : Say(Tx("noch etwa %1 s", {QString::number(seconds)})));
}
