#include "scan/scanreader.h"

#include "layout/printjob.h"
#include "scan/filledpdf.h"
#include "scan/pagereader.h"
#include "scan/scanimage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <opencv2/core.hpp>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// One page of one file, as read by a worker. The warped page and the cut
// pictures are gone by then: pictures lie on disk under a name of the page.
struct TPageOutcome {
    QString name; // the file, with "#n" for a page of a file of several
    bool failed = false;
    bool begun = false; // false for a page a cancelled reading left
    TPageStatus status = TPageStatus::NoCode;
    TPageCode code;
    std::vector<TPageBox> boxes;
    std::map<int, QString> pictures; // column → picture written under the page's name
    // A filled fillable PDF: its answers, read from its fields.
    bool filled = false;
    TCopyAnswers answers;
};

struct TTask {
    int file = 0;
    int page = 0;
};

QString PageName(const TScanFile &file, int page)
{
    return file.pages > 1 ? QStringLiteral("%1#%2").arg(file.path).arg(page + 1) : file.path;
}

// A column's name as part of a file name: letters, digits and a few signs
// stay, anything else becomes '_'.
QString FileNamePart(const QString &name)
{
    QString part;
    for (const QChar c : name)
        part += c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return part;
}

// The values of a copy from the readings of its boxes, and the review items
// its answers need.
void Evaluate(const std::vector<TAnswerColumn> &columns, TCopyAnswers &copy, const std::vector<int> &pageOfColumn,
              const std::map<int, QString> &pictures, const std::map<int, QString> &files,
              std::vector<TReviewItem> &review)
{
    copy.values.assign(columns.size(), QString());
    for (size_t c = 0; c < columns.size(); ++c) {
        const TAnswerColumn &column = columns[c];
        const std::vector<TBoxReading> &boxes = copy.boxes[c];
        if (boxes.empty())
            continue; // its page is missing
        TReviewItem item;
        item.copy = copy.copy;
        item.page = pageOfColumn[c];
        item.column = column.name;
        const auto file = files.find(item.page);
        item.file = file != files.end() ? file->second : QString();
        bool unsure = false;
        double confidence = 1;
        for (const TBoxReading &box : boxes) {
            confidence = std::min(confidence, box.confidence);
            unsure = unsure || box.state == TBoxState::Unsure;
        }
        QString &value = copy.values[c];
        switch (column.kind) {
        case TAnswerKind::Check: value = CountsAsMarked(boxes[0]) ? QStringLiteral("1") : QStringLiteral("0"); break;
        case TAnswerKind::Choice: {
            QStringList chosen;
            for (size_t b = 0; b < boxes.size() && b < column.boxes.size(); ++b)
                if (CountsAsMarked(boxes[b]))
                    chosen << column.boxes[b].label;
            value = chosen.join(QStringLiteral(" | "));
            if (chosen.size() > 1 && !unsure) {
                item.value = value;
                item.confidence = confidence;
                item.reason = TReviewReason::SeveralAnswers;
                review.push_back(item);
            }
            break;
        }
        case TAnswerKind::Text: {
            const auto picture = pictures.find(int(c));
            if (picture != pictures.end())
                value = picture->second;
            break;
        }
        }
        if (unsure) {
            item.value = value;
            item.confidence = confidence;
            item.reason = TReviewReason::UnsureMark;
            review.push_back(item);
        }
    }
}

// The answers of a filled fillable PDF, from its fields, read with the form
// laid out on the printer page its stamp names. A PDF of another form or
// version is a foreign page; false with *error for one that cannot be read.
bool ReadFilled(TFormReader &reader, const QString &path, TPageOutcome &outcome, TError *error)
{
    QFile f(path);
    const uchar *mapped = f.open(QIODevice::ReadOnly) ? f.map(0, f.size()) : nullptr;
    if (!mapped) {
        *error = FileError(path, Tx("Die Datei kann nicht geöffnet werden: %1", {f.errorString()}));
        return false;
    }
    const QByteArray pdf = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), f.size());
    outcome.filled = true;
    TText reason;
    const std::optional<TFormStamp> stamp = FilledPdfStamp(pdf, &reason);
    // Without a stamp there is no layout to read it with: ReadFilledPdf
    // calls it foreign whatever it is given.
    QString fingerprint;
    const std::vector<TAnswerColumn> *columns = &reader.Columns();
    if (stamp)
        reader.FormFor(stamp->printer, &fingerprint, &columns);
    bool foreign = false;
    if (ReadFilledPdf(pdf, *columns, fingerprint, &outcome.answers, &reason, &foreign)) {
        outcome.status = TPageStatus::Read;
        return true;
    }
    if (foreign) {
        outcome.status = TPageStatus::Foreign;
        return true;
    }
    *error = FileError(path, reason);
    return false;
}

} // namespace

TReadResult ReadScans(const TRenderContext &ctx, const QStringList &paths, const TScanOptions &options,
                      std::vector<TError> *failures)
{
    TReadResult result;
    TFormReader reader(ctx);
    result.columns = reader.Columns();
    std::vector<TScanFile> files;
    std::vector<TTask> tasks;
    for (const QString &path : paths) {
        TScanFile file;
        TError error;
        if (!InspectScanFile(path, &file, &error)) {
            failures->push_back(error);
            continue;
        }
        // A fillable PDF filled in on screen holds its answers in its fields;
        // until those are read from there, its pages are read as pictures.
        for (int page = 0; page < file.pages; ++page)
            tasks.push_back(TTask{int(files.size()), page});
        files.push_back(file);
    }
    if (!options.pictureFolder.isEmpty())
        QDir().mkpath(options.pictureFolder);
    if (!options.overlayFolder.isEmpty())
        QDir().mkpath(options.overlayFolder);

    std::vector<TPageOutcome> outcomes(tasks.size());
    std::atomic<size_t> next{0};
    std::mutex failing;
    TScanProgress progress;
    progress.pages = int(tasks.size());
    std::mutex telling;
    const auto tell = [&](const TPageOutcome &outcome) {
        if (!options.progress)
            return;
        const std::lock_guard<std::mutex> lock(telling);
        ++progress.pagesRead;
        if (!outcome.failed && outcome.status == TPageStatus::Read && (outcome.filled || outcome.code.page == 1))
            ++progress.copies;
        options.progress(progress);
    };
    const auto fail = [&](const TError &error) {
        const std::lock_guard<std::mutex> lock(failing);
        failures->push_back(error);
    };
    // One page into its outcome; its pictures go to disk under its task's name.
    const auto readPage = [&](size_t t, TPageOutcome &outcome, TScanPageLoader &loader) {
        const TScanFile &file = files[size_t(tasks[t].file)];
        TError error;
        if (file.kind == TScanFileKind::FilledPdf) {
            if (!ReadFilled(reader, file.path, outcome, &error)) {
                outcome.failed = true;
                fail(error);
            }
            return;
        }
        QImage grey;
        if (!loader.Load(file, tasks[t].page, &grey, &error)) {
            outcome.failed = true;
            fail(error);
            return;
        }
        TPageReading reading = reader.Read(grey, !options.overlayFolder.isEmpty());
        grey = QImage();
        outcome.status = reading.status;
        outcome.code = reading.code;
        for (TPageBox &box : reading.boxes) {
            if (!box.cut.isNull() && !options.pictureFolder.isEmpty()) {
                const QString name = QStringLiteral(".seite-%1-%2.png").arg(t).arg(box.column);
                if (WritePngFile(QDir(options.pictureFolder).filePath(name), box.cut, &error))
                    outcome.pictures[box.column] = name;
                else
                    fail(error);
            }
            box.cut = QImage();
        }
        if (!options.overlayFolder.isEmpty() && reading.status == TPageStatus::Read) {
            const QString name =
                QStringLiteral("%1-%2.png").arg(QFileInfo(file.path).completeBaseName()).arg(tasks[t].page + 1);
            if (!WritePngFile(QDir(options.overlayFolder).filePath(name), OverlayImage(reading), &error))
                fail(error);
        }
        outcome.boxes = std::move(reading.boxes);
    };
    const auto work = [&] {
        TScanPageLoader loader;
        for (size_t t = next++; t < tasks.size(); t = next++) {
            if (options.cancel && options.cancel->load())
                break;
            const TScanFile &file = files[size_t(tasks[t].file)];
            TPageOutcome &outcome = outcomes[t];
            outcome.begun = true;
            outcome.name = PageName(file, tasks[t].page);
            readPage(t, outcome, loader);
            tell(outcome);
        }
    };
    // The threads started below inherit the calling thread's priority.
    if (options.yieldToWindow)
        setpriority(PRIO_PROCESS, id_t(gettid()), 10);
    // OpenCV's own threads would compete with the pages read side by side.
    cv::setNumThreads(1);
    const int threads = std::clamp(options.threads > 0 ? options.threads : QThread::idealThreadCount(), 1,
                                   int(std::max<size_t>(1, tasks.size())));
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread &worker : workers)
        worker.join();
    std::sort(failures->begin(), failures->end(), [](const TError &a, const TError &b) { return a.file < b.file; });

    // The copies: by their numbers, then the pages without one in runs.
    struct TCopyPages {
        int copy = 0;
        int pages = 0;
        std::map<int, size_t> outcome; // page → outcome
    };
    std::map<int, TCopyPages> numbered;
    std::vector<TCopyPages> runs;
    std::vector<TCopyAnswers> filled;
    for (size_t t = 0; t < outcomes.size(); ++t) {
        TPageOutcome &o = outcomes[t];
        if (o.failed || !o.begun)
            continue;
        ++result.pagesRead;
        TReviewItem item;
        item.file = o.name;
        item.page = o.code.page;
        item.copy = o.code.copy;
        item.confidence = 0;
        if (o.status != TPageStatus::Read) {
            item.reason = o.status == TPageStatus::Foreign   ? TReviewReason::ForeignPage
                          : o.status == TPageStatus::NoMarks ? TReviewReason::MarksMissing
                                                             : TReviewReason::UnreadableCode;
            // A foreign page's copy and page mean nothing for this form.
            if (o.status != TPageStatus::NoMarks)
                item.copy = item.page = 0;
            result.review.push_back(item);
            continue;
        }
        if (o.filled) {
            filled.push_back(std::move(o.answers));
            continue;
        }
        TCopyPages *copy = nullptr;
        if (o.code.copy > 0) {
            copy = &numbered[o.code.copy];
            copy->copy = o.code.copy;
        } else {
            if (runs.empty() || runs.back().outcome.count(o.code.page) ||
                (!runs.back().outcome.empty() && runs.back().outcome.rbegin()->first > o.code.page))
                runs.emplace_back();
            copy = &runs.back();
        }
        if (copy->outcome.count(o.code.page)) {
            item.reason = TReviewReason::DuplicatePage;
            result.review.push_back(item);
            continue;
        }
        copy->pages = std::max(copy->pages, o.code.pages);
        copy->outcome[o.code.page] = t;
    }
    int nextCopy = numbered.empty() ? 1 : numbered.rbegin()->first + 1;
    std::vector<TCopyPages> copies;
    for (auto &[number, pages] : numbered)
        copies.push_back(std::move(pages));
    for (TCopyPages &run : runs) {
        run.copy = nextCopy++;
        copies.push_back(std::move(run));
    }

    const std::vector<TAnswerColumn> &columns = result.columns;
    std::vector<int> pageOfColumn(columns.size(), 0);
    for (size_t c = 0; c < columns.size(); ++c)
        if (!columns[c].boxes.empty())
            pageOfColumn[c] = columns[c].boxes.front().page;
    for (const TCopyPages &pages : copies) {
        TCopyAnswers copy;
        copy.copy = pages.copy;
        copy.boxes.assign(columns.size(), {});
        std::map<int, QString> pictures;
        for (int page = 1; page <= pages.pages; ++page) {
            const auto found = pages.outcome.find(page);
            if (found == pages.outcome.end()) {
                TReviewItem item;
                item.copy = pages.copy;
                item.page = page;
                item.confidence = 0;
                item.reason = TReviewReason::PageMissing;
                result.review.push_back(item);
                continue;
            }
            TPageOutcome &o = outcomes[found->second];
            copy.pageFiles[page] = o.name;
            for (const TPageBox &box : o.boxes) {
                std::vector<TBoxReading> &readings = copy.boxes[size_t(box.column)];
                readings.resize(columns[size_t(box.column)].boxes.size());
                readings[size_t(box.box)] = box.reading;
            }
            for (const auto &[column, written] : o.pictures) {
                const QString name =
                    QStringLiteral("Kopie%1-%2.png").arg(pages.copy).arg(FileNamePart(columns[size_t(column)].name));
                const QString to = QDir(options.pictureFolder).filePath(name);
                QFile::remove(to);
                if (QFile::rename(QDir(options.pictureFolder).filePath(written), to)) {
                    pictures[column] = options.pictureFolderName + QLatin1Char('/') + name;
                    copy.boxes[size_t(column)][0].picture = pictures[column];
                }
            }
        }
        Evaluate(columns, copy, pageOfColumn, pictures, copy.pageFiles, result.review);
        result.copies.push_back(std::move(copy));
    }
    // Each filled PDF is a copy of its own, after those on paper.
    for (TCopyAnswers &copy : filled) {
        copy.copy = nextCopy++;
        result.copies.push_back(std::move(copy));
    }
    // Pictures of pages that went to no copy.
    for (const TPageOutcome &o : outcomes)
        for (const auto &[column, written] : o.pictures)
            QFile::remove(QDir(options.pictureFolder).filePath(written));
    std::stable_sort(result.review.begin(), result.review.end(), [](const TReviewItem &a, const TReviewItem &b) {
        return std::make_pair(a.copy, a.page) < std::make_pair(b.copy, b.page);
    });
    return result;
}
