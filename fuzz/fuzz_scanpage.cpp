// The reader of scans on arbitrary bytes: written to a file, they are
// looked at and decoded as a scan (PNG, JPEG, TIFF, PDF) and every page that
// decodes is read as a page of a small form. A refused file says why; a
// decoded page is grey and within the size limit; a page read gives each of
// its boxes once, with a confidence between 0 and 1.

#include "core/document.h"
#include "core/settings.h"
#include "fuzzcheck.h"
#include "layout/pagepictures.h"
#include "layout/printjob.h"
#include "layout/startup.h"
#include "scan/pagereader.h"
#include "scan/scanimage.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

namespace {

QTemporaryDir *gDir = nullptr;
TFormReader *gReader = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    StartUp();
    gDir = new QTemporaryDir;
    // A form of one page: two check boxes, a run of two single-answer boxes
    // and a text field.
    auto *doc = new TFormDocument;
    doc->AddKat(QStringLiteral("Fragen"));
    doc->AddProd(QStringLiteral("eins"), fkCheck, 1, 0.5);
    doc->AddProd(QStringLiteral("zwei"), fkCheck, 1, 0.5);
    doc->AddProd(QStringLiteral("ja"), fkRadio, 1, 0.5);
    doc->AddProd(QStringLiteral("nein"), fkRadio, 1, 0.5);
    doc->AddProd(QStringLiteral("Name"), fkText, 8, 1);
    auto *settings = new TLayoutSettings;
    QPageLayout paper;
    PaperLayout(QStringLiteral("A4"), &paper);
    gReader = new TFormReader(TRenderContext{doc, settings, new TPagePictures, PaperPage(paper, 600)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = gDir->filePath(QStringLiteral("input"));
    {
        QFile file(path);
        Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input file cannot be written");
        Require(file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) == qint64(size),
                "the input file cannot be written");
    }
    TScanFile file;
    TError error;
    if (!InspectScanFile(path, &file, &error)) {
        Require(error.Failed() && error.file == path, "a refused file has no reason or names another file");
        return 0;
    }
    Require(file.pages > 0, "an accepted file has no page");
    TScanPageLoader loader;
    // The first two pages: a file of many costs no more.
    for (int page = 0; page < std::min(file.pages, 2); ++page) {
        QImage grey;
        TError pageError;
        if (!loader.Load(file, page, &grey, &pageError)) {
            Require(pageError.Failed(), "a page that does not decode has no reason");
            continue;
        }
        Require(grey.format() == QImage::Format_Grayscale8, "a decoded page is not grey");
        Require(qint64(grey.width()) * grey.height() <= kMaxScanPixels &&
                    std::max(grey.width(), grey.height()) <= kMaxScanSide,
                "a decoded page is beyond the limits");
        const TPageReading reading = gReader->Read(grey, false);
        if (reading.status != TPageStatus::Read) {
            Require(reading.boxes.empty(), "a page not read has boxes");
            continue;
        }
        std::set<std::pair<int, int>> seen;
        for (const TPageBox &box : reading.boxes) {
            Require(seen.insert({box.column, box.box}).second, "a box is read twice");
            Require(box.reading.confidence >= 0 && box.reading.confidence <= 1, "a confidence is out of 0…1");
        }
    }
    return 0;
}
