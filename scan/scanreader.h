#pragma once
// Reading a pile of scans into the answers of a form: every page of every
// file is read, several at a time on the machine's cores with only a few
// pages decoded at once, and the pages are put together into copies.
#include "core/error.h"
#include "layout/renderer.h"
#include "scan/answers.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

// How far a reading has come.
struct TScanProgress {
    int pagesRead = 0; // pages done, read or not
    int pages = 0;     // pages of all files
    int copies = 0;    // first pages and filled PDFs read so far
};

struct TScanOptions {
    // The folder the cut-out text boxes go to, and their path as the table
    // gives it (relative to the table, "OUT-bilder").
    QString pictureFolder;
    QString pictureFolderName;
    // A folder for the pages with the boxes read drawn over them; empty for
    // none.
    QString overlayFolder;
    // Pages read at once; 0 for one per core.
    int threads = 0;
    // Told after each page, from the reading threads one at a time.
    std::function<void(const TScanProgress &)> progress;
    // Set, no further page is begun; the pages read make the result.
    const std::atomic<bool> *cancel = nullptr;
    // Reading behind a window: the reading threads run at a lower
    // scheduling priority, so that a repaint never waits behind a page.
    bool yieldToWindow = false;
};

// Reads every page of `files` (PNG, JPEG, TIFF, PDF, in any order) as pages
// of the form `ctx` (its printer page is the default one). Pages that belong
// to no copy are review items. A file that cannot be read, or a page of it,
// goes to *failures and the rest is read. The copies come in the order of
// their copy numbers; pages printed without copy numbers make copies in
// the order read, a run of pages 1…N each.
TReadResult ReadScans(const TRenderContext &ctx, const QStringList &files, const TScanOptions &options,
                      std::vector<TError> *failures);
