#pragma once
// Scans of filled-in forms, made for tests: the pages of a printed form are
// rendered, marked with pen and pencil as people mark paper, degraded as
// scanners and phones degrade it, and written as image files, together with
// the table the reader must give for them.

#include "scan/answers.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <random>
#include <vector>

// A form as the reader sees it: the project file, laid out exactly as the
// PDF export lays it out, and its answer columns.
struct TScanForm {
    QString path;
    TPageLayout layout;
    std::vector<TAnswerColumn> columns;
    int printerDpi = 600;
    QSize printerPage; // the sheet in printer pixels
};
// False with *reason when the file cannot be read.
bool LoadScanForm(const QString &path, TScanForm *form, QString *reason);

// What is drawn into one box and whether it counts as an answer.
struct TBoxTruth {
    bool marked = false; // a mark that counts (text boxes: written in)
    QString how;         // what was drawn, for the report of a wrong box
};
struct TCopyTruth {
    int copy = 0;
    std::vector<std::vector<TBoxTruth>> boxes; // per column, per box
};
// The answers of a copy as the reader's table holds them: check boxes "1"
// or "0", single-answer runs the chosen labels joined by " | ", text boxes
// kWritten when written in.
extern const QString kWritten;
QStringList TruthValues(const std::vector<TAnswerColumn> &columns, const TCopyTruth &truth);
// The table: header "Kopie" and the columns, a row per copy (RFC 4180).
QByteArray TruthCsv(const std::vector<TAnswerColumn> &columns, const std::vector<TCopyTruth> &truths);

// A truth for every box of a copy: check boxes ticked or not, runs with one
// answer, none or sometimes two, now and then a box filled solid (taken
// back), text boxes written in or not, and how each mark is drawn.
TCopyTruth ChooseTruth(const std::vector<TAnswerColumn> &columns, int copy, std::mt19937 &rng);

// The truths of copies 1…copies as MakeScans chooses them with `seed`.
std::vector<TCopyTruth> TruthsFor(const std::vector<TAnswerColumn> &columns, int copies, unsigned seed);

// How a scan is degraded.
enum class TScanFile { Png, Jpeg, Tiff, Pdf };
struct TScanCondition {
    QString name;
    int dpi = 300;
    double rotation = 0;    // up to ± degrees
    double scale = 0;       // up to ± this share
    double perspective = 0; // corners moved up to this share of the page width
    double blur = 0;        // Gaussian sigma in millimetres
    double noise = 0;       // Gaussian sigma in grey levels
    int speckles = 0;       // dust specks per page
    double unevenLight = 0; // the darkest part of the page loses this share of its light
    double upsideDown = 0;  // share of pages turned by 180°
    bool shuffle = false;   // pages in random order
    TScanFile file = TScanFile::Png;
    int jpegQuality = 90;
    int pagesPerFile = 1; // TIFF and PDF: several pages per file
};
// The conditions of the accuracy report, from clean 600 dpi to 150 dpi
// with everything at once.
std::vector<TScanCondition> StandardConditions();

// The printed pages of a PDF (from --export-pdf --scannable) rendered in
// grey at a resolution.
class TPdfPages {
public:
    explicit TPdfPages(const QString &pdf);
    ~TPdfPages();
    int Count() const;
    QImage Render(int index, int dpi) const; // index from 0; null on failure
private:
    struct TData;
    std::unique_ptr<TData> d;
};

// Draws the truth's marks of `page` (1-based page of the form) on an image
// of that page rendered at `dpi`, and stray marks beside the boxes.
void DrawMarks(QImage &image, int dpi, const TScanForm &form, int page, const TCopyTruth &truth, std::mt19937 &rng);
// The degraded scan of a marked page; *turned says whether it came out
// upside down.
QImage Degrade(const QImage &page, const TScanCondition &condition, std::mt19937 &rng, bool *turned = nullptr);

// Writers; false on failure.
bool WriteImageFile(const QString &path, const QImage &image, const TScanCondition &condition);
bool WriteTiffPages(const QString &path, const std::vector<QImage> &pages, int dpi);
bool WritePdfPages(const QString &path, const std::vector<QImage> &pages, int dpi);

// A whole batch: the printed copies (one form page after the other, as
// --copies prints them) marked, degraded and written to `dir` as the
// condition says, with scans.csv saying which copy and page each page of a
// file is and whether it is upside down. Returns the scan files (in the
// order to give the reader) and fills *truths; empty with *reason on failure.
QStringList MakeScans(const TScanForm &form, const QString &printedPdf, const TScanCondition &condition, unsigned seed,
                      const QString &dir, std::vector<TCopyTruth> *truths, QString *reason, int threads = 1);

// A CSV file (RFC 4180: comma, double quotes, CRLF or LF) as rows of fields.
std::vector<QStringList> ParseCsv(const QByteArray &text);

// How a reading compares with the truth, box by box.
struct TBoxMiss {
    int copy = 0;
    QString column;
    QString label;
    bool truth = false;
    QString read;
    QString how;
    bool flagged = false;
};
struct TScore {
    int boxes = 0;
    int right = 0;
    int flagged = 0;        // boxes whose answer is listed for review
    int wrongUnflagged = 0; // the silent errors
    std::vector<TBoxMiss> misses;
    double Accuracy() const { return boxes ? double(right) / boxes : 0; }
};
// out: the reader's table; review: its list for review (copy, page,
// column, value, confidence, reason).
TScore CompareReading(const std::vector<TAnswerColumn> &columns, const std::vector<TCopyTruth> &truths,
                      const QByteArray &out, const QByteArray &review);

// Runs `program` with `args`; its exit code, or -1 when it did not start or
// end. Its standard output and error go to *output when given.
int RunProgram(const QString &program, const QStringList &args, QByteArray *output = nullptr);
// The form of a JSON file made a project file and printed readable, `copies`
// copies one after the other, with the formidex at `formidex`. False with
// *reason saying which step failed.
bool PrintForm(const QString &formidex, const QString &json, const QString &fdx, const QString &pdf, int copies,
               QString *reason);
