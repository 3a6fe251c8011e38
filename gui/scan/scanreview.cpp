/*
 * A window for reviewing the scanned answers of one form, with a page view that frames each box in
 * the colour of its state. OpenForm loads the form and its page reader. ReadFiles starts a
 * background reading; ReadingDone takes its result, turns the reader's review items into a list of
 * answers to check, and fills the copy, page and answer lists. Each correction is a TCorrection
 * pushed on the undo stack, and its undo and redo call SetState, which updates answers, view and
 * counts. The results tab is rebuilt only when marked stale and shown. Saving writes the answer
 * and review tables with the pictures copied next to them, and a report writes a PDF.
 */
#include "gui/scan/scanreview.h"

#include "core/dynaarray.h"
#include "gui/cli/arguments.h"
#include "gui/cli/readscans.h"
#include "gui/scan/resultcharts.h"
#include "gui/scan/resultreport.h"
#include "gui/scan/scanreading.h"
#include "language/errortext.h"
#include "layout/layoutpass.h"
#include "layout/picturecache.h"
#include "layout/printjob.h"
#include "scan/answertable.h"
#include "scan/results.h"
#include "scan/scanimage.h"

#include <QAbstractAxis>
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QUndoCommand>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Puts a text into the interface language through the message table.
QString Say(const TText &text) { return TextOf(text, MessageTable()); }

// The folder the pictures of text boxes go to while the window reads, named
// in the values until a save names them after the table.
const QString kPictureFolder = QStringLiteral("bilder");

// The frame colour for each box state as the page view draws it. Black is returned only for a
// state outside the four listed.
QColor StateColour(TBoxState state)
{
    switch (state) {
    case TBoxState::Marked: return QColor(0x1b, 0x9e, 0x3e);
    case TBoxState::Empty: return QColor(0x90, 0x90, 0x90);
    case TBoxState::TakenBack: return QColor(0xd3, 0x2f, 0x2f);
    case TBoxState::Unsure: return QColor(0xff, 0x8c, 0x00);
    }
    return Qt::black;
}

// The value of a column from the states of its boxes, as the reader gives it.
QString ValueOf(const TAnswerColumn &column, const std::vector<TBoxReading> &boxes)
{
    // No boxes gives an empty value, whatever the kind.
    if (boxes.empty())
        return QString();
    switch (column.kind) {
    // A check answer is "1" or "0", taken from its first box only.
    case TAnswerKind::Check: return CountsAsMarked(boxes[0]) ? QStringLiteral("1") : QStringLiteral("0");
    case TAnswerKind::Choice: {
        QStringList chosen;
        // Collects the labels of the marked boxes in box order. The loop stops at the shorter of
        // readings and column boxes, so extra readings are ignored. For example, boxes 0 and 2 of
        // a, b, c marked gives "a | c".
        for (size_t b = 0; b < boxes.size() && b < column.boxes.size(); ++b)
            if (CountsAsMarked(boxes[b]))
                chosen << column.boxes[b].label;
        return chosen.join(QStringLiteral(" | "));
    }
    // A text answer is the picture name held by its first box reading.
    case TAnswerKind::Text: return boxes[0].picture;
    }
    return QString();
}

// A reading made by hand: marked or empty, with confidence 1, so it never lowers the lowest
// confidence shown for the answer.
TBoxReading ByHand(bool marked)
{
    TBoxReading reading;
    reading.state = marked ? TBoxState::Marked : TBoxState::Empty;
    reading.confidence = 1;
    return reading;
}

// A page of a scan file as the reader names it: "file" or "file#n".
bool LoadScanPage(const QString &name, QImage *grey, TError *error)
{
    QString path = name;
    int index = 0;
    // A "#" counts as a page suffix only when it is not the first character, the name is not
    // itself an existing file, and a number above 0 follows. So "scan.pdf#3" loads index 2 of
    // scan.pdf, while "x#0" loads index 0 of "x#0" as given.
    const int hash = name.lastIndexOf(QLatin1Char('#'));
    if (hash > 0 && !QFileInfo::exists(name)) {
        bool number = false;
        index = name.mid(hash + 1).toInt(&number) - 1;
        if (number && index >= 0)
            path = name.left(hash);
        else
            index = 0;
    }
    // The file is inspected afresh for each page shown; nothing is kept between calls.
    TScanFile file;
    if (!InspectScanFile(path, &file, error))
        return false;
    TScanPageLoader loader;
    return loader.Load(file, index, grey, error);
}

} // namespace

// A correction of one answer: the states of its boxes and whether it is
// checked, before and after.
class TCorrection : public QUndoCommand {
public:
    // Keeps both states by value, so undo and redo restore them whatever happened in between. The
    // window must outlive the command, which holds because the stack is a member of the window.
    TCorrection(TScanReview *window, int copy, int column, TScanReview::TAnswerState before,
                TScanReview::TAnswerState after, const QString &text)
        : QUndoCommand(text), window(window), copy(copy), column(column), before(std::move(before)),
          after(std::move(after))
    {
    }
    void undo() override { window->SetState(copy, column, before); }
    // QUndoStack::push calls redo at once, so pushing a correction is what applies it.
    void redo() override { window->SetState(copy, column, after); }

private:
    TScanReview *window;
    int copy, column;
    TScanReview::TAnswerState before, after;
};

TScanPageView::TScanPageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageView"));
    setAccessibleName(Say(Tx("Gescannte Seite")));
    // Click focus only, so tabbing passes over the page and the keyboard stays with the lists and
    // the table.
    setFocusPolicy(Qt::ClickFocus);
    setBackgroundRole(QPalette::Dark);
    setAutoFillBackground(true);
}

// The view keeps only a pointer to the copy's answers. paintEvent reads the current states through
// it, so that data must stay in place while the page is shown.
void TScanPageView::SetPage(const QImage &image, std::vector<TPageBox> pageBoxes, const TCopyAnswers *answers)
{
    page = image;
    boxes = std::move(pageBoxes);
    copy = answers;
    message.clear();
    // Scales the new image at the current zoom and resizes the widget to match.
    SetZoom(zoom);
}

void TScanPageView::SetMessage(const QString &text)
{
    // A null page makes paintEvent draw the message instead.
    page = QImage();
    boxes.clear();
    message = text;
    SetZoom(zoom);
}

void TScanPageView::SetZoom(double z)
{
    zoom = z;
    // Scaled once per page and zoom: a repaint only copies it.
    scaled = page.isNull()
                 ? QPixmap()
                 : QPixmap::fromImage(page.scaled(page.size() * zoom, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The widget takes the scaled size, so the scroll area around it scrolls over the whole page.
    resize(sizeHint());
    updateGeometry();
    update();
}

void TScanPageView::SetSelectedColumn(int column)
{
    selectedColumn = column;
    update();
}

// 400×300 while only a message is shown, giving its text room.
QSize TScanPageView::sizeHint() const { return scaled.isNull() ? QSize(400, 300) : scaled.size(); }

// Box rectangles are stored in page pixels and scaled by zoom into widget pixels. For example,
// (100,200,40,40) at zoom 0.5 gives (50,100,20,20). A column and box not on this page give an
// empty rect.
QRect TScanPageView::BoxRect(int column, int box) const
{
    for (const TPageBox &b : boxes)
        if (b.column == column && b.box == box)
            return QRectF(b.rect.x() * zoom, b.rect.y() * zoom, b.rect.width() * zoom, b.rect.height() * zoom)
                .toAlignedRect();
    return QRect();
}

void TScanPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (scaled.isNull()) {
        painter.setPen(palette().color(QPalette::BrightText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, message);
        return;
    }
    painter.drawPixmap(0, 0, scaled);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const TPageBox &b : boxes) {
        TBoxState state = b.reading.state;
        // Uses the copy's current state, which may be corrected by hand, when the indices fit;
        // otherwise it uses the state read from this page. A correction therefore shows at the
        // next repaint.
        if (copy && size_t(b.column) < copy->boxes.size() && size_t(b.box) < copy->boxes[size_t(b.column)].size())
            state = copy->boxes[size_t(b.column)][size_t(b.box)].state;
        // The frame is drawn 2 pixels outside the box, so the mark inside stays visible.
        const QRect r = BoxRect(b.column, b.box).adjusted(-2, -2, 2, 2);
        QColor colour = StateColour(state);
        if (state == TBoxState::Unsure) {
            // Unsure boxes stand out: filled and with a thick frame.
            QColor fill = colour;
            fill.setAlpha(70);
            painter.fillRect(r.adjusted(-3, -3, 3, 3), fill);
            painter.setPen(QPen(colour, 4));
        } else {
            painter.setPen(QPen(colour, 2));
        }
        painter.drawRect(r);
        // Every box of the selected column gets a dashed frame 5 pixels further out.
        if (b.column == selectedColumn) {
            painter.setPen(QPen(QColor(0x15, 0x65, 0xc0), 2, Qt::DashLine));
            painter.drawRect(r.adjusted(-5, -5, 5, 5));
        }
    }
}

void TScanPageView::mousePressEvent(QMouseEvent *event)
{
    // Hits are tested with a 3-pixel margin around each box. Where margins overlap, the first box
    // in list order wins. A click on no box goes on to the base class.
    for (const TPageBox &b : boxes)
        if (BoxRect(b.column, b.box).adjusted(-3, -3, 3, 3).contains(event->position().toPoint())) {
            emit boxClicked(b.column, b.box);
            return;
        }
    QWidget::mousePressEvent(event);
}

TScanReview::TScanReview(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ScanReview"));
    setWindowTitle(Say(Tx("Scans prüfen")));
    const auto button = [this](const char *name, const TText &text, const TText &accessible) {
        auto *b = new QPushButton(Say(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(Say(accessible));
        return b;
    };
    readButton = button("ReadButton", Tx("Scans einlesen..."), Tx("Scan-Dateien wählen und lesen"));
    folderButton = button("FolderButton", Tx("Ordner einlesen..."), Tx("Einen Ordner mit Scans wählen und lesen"));
    saveButton = button("SaveButton", Tx("Tabelle speichern..."), Tx("Antworttabelle und Prüfliste speichern"));
    reportButton = button("ReportButton", Tx("Bericht erstellen..."), Tx("Bericht der Antworten als PDF erstellen"));
    zoomBox = new QComboBox(this);
    zoomBox->setObjectName(QStringLiteral("ZoomBox"));
    zoomBox->setAccessibleName(Say(Tx("Zoom der Seite")));
    // Zoom steps are stored as fractions in the item data. Index 2 is 50 %, which matches the
    // SetZoom(0.5) at the end of the constructor.
    for (int percent : {25, 33, 50, 75, 100, 150, 200})
        zoomBox->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
    zoomBox->setCurrentIndex(2);
    auto *zoomLabel = new QLabel(Say(Tx("&Zoom:")), this);
    zoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    zoomLabel->setBuddy(zoomBox);

    copyList = new QListWidget(this);
    copyList->setObjectName(QStringLiteral("CopyList"));
    copyList->setAccessibleName(Say(Tx("Kopien")));
    pageList = new QListWidget(this);
    pageList->setObjectName(QStringLiteral("PageList"));
    pageList->setAccessibleName(Say(Tx("Fremde und unlesbare Seiten")));
    auto *copiesLabel = new QLabel(Say(Tx("&Kopien")), this);
    copiesLabel->setObjectName(QStringLiteral("CopiesLabel"));
    copiesLabel->setBuddy(copyList);
    auto *pagesLabel = new QLabel(Say(Tx("&Fremde und unlesbare Seiten")), this);
    pagesLabel->setObjectName(QStringLiteral("PagesLabel"));
    pagesLabel->setBuddy(pageList);
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("LeftPane"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(copiesLabel);
    leftLayout->addWidget(copyList, 3);
    leftLayout->addWidget(pagesLabel);
    leftLayout->addWidget(pageList, 1);

    pageView = new TScanPageView(this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("PageScroll"));
    scroll->setAccessibleName(Say(Tx("Gescannte Seite")));
    scroll->setWidget(pageView);
    scroll->setAlignment(Qt::AlignCenter);

    // Four read-only columns: name, value, lowest box confidence and check state, with one row per
    // answer column of the form.
    answerTable = new QTableWidget(0, 4, this);
    answerTable->setObjectName(QStringLiteral("AnswerTable"));
    answerTable->setAccessibleName(Say(Tx("Antworten der Kopie")));
    answerTable->setHorizontalHeaderLabels(
        {Say(Tx("Spalte")), Say(Tx("Wert")), Say(Tx("Sicherheit")), Say(Tx("Geprüft"))});
    answerTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    answerTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    answerTable->setSelectionMode(QAbstractItemView::SingleSelection);
    answerTable->verticalHeader()->hide();
    for (int i = 0; i < 3; ++i)
        answerTable->horizontalHeader()->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    answerTable->horizontalHeader()->setStretchLastSection(true);
    // The filter catches Space in the table to flip the selected answer; see eventFilter.
    answerTable->installEventFilter(this);
    auto *answersLabel = new QLabel(Say(Tx("&Antworten")), this);
    answersLabel->setObjectName(QStringLiteral("AnswersLabel"));
    answersLabel->setBuddy(answerTable);
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("RightPane"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(answersLabel);
    rightLayout->addWidget(answerTable);

    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("ReviewSplitter"));
    splitter->addWidget(left);
    splitter->addWidget(scroll);
    splitter->addWidget(right);
    // Only the page view grows when the window widens.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 600, 380});

    resultsPage = new QWidget(this);
    resultsPage->setObjectName(QStringLiteral("ResultsPage"));
    resultsLayout = new QVBoxLayout(resultsPage);
    auto *resultsScroll = new QScrollArea(this);
    resultsScroll->setObjectName(QStringLiteral("ResultsScroll"));
    resultsScroll->setAccessibleName(Say(Tx("Ergebnisse")));
    resultsScroll->setWidgetResizable(true);
    resultsScroll->setWidget(resultsPage);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("ReviewTabs"));
    tabs->setAccessibleName(Say(Tx("Prüfen und Ergebnisse")));
    tabs->addTab(splitter, Say(Tx("&Prüfen")));
    // Results is tab index 1, which RefreshResults relies on.
    tabs->addTab(resultsScroll, Say(Tx("&Ergebnisse")));

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ReviewCentral"));
    auto *layout = new QVBoxLayout(central);
    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{readButton, folderButton, saveButton, reportButton})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(zoomLabel);
    bar->addWidget(zoomBox);
    layout->addLayout(bar);
    layout->addWidget(tabs, 1);
    setCentralWidget(central);

    QMenu *file = menuBar()->addMenu(Say(Tx("&Datei")));
    file->setObjectName(QStringLiteral("FileMenu"));
    const auto item = [this](QMenu *menu, const char *name, const TText &text, const QKeySequence &keys) {
        QAction *a = menu->addAction(Say(text));
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        return a;
    };
    connect(item(file, "ReadAction", Tx("Scans einlesen..."), QKeySequence::Open), &QAction::triggered, this,
            &TScanReview::ChooseFiles);
    connect(item(file, "FolderAction", Tx("Ordner einlesen..."), QKeySequence()), &QAction::triggered, this,
            &TScanReview::ChooseFolder);
    connect(item(file, "SaveAction", Tx("Tabelle speichern..."), QKeySequence::Save), &QAction::triggered, this,
            &TScanReview::SaveTableClick);
    connect(item(file, "ReportAction", Tx("Bericht erstellen..."), QKeySequence()), &QAction::triggered, this,
            &TScanReview::ReportClick);
    file->addSeparator();
    connect(item(file, "CloseAction", Tx("Schließen"), QKeySequence::Close), &QAction::triggered, this,
            &QWidget::close);
    QMenu *edit = menuBar()->addMenu(Say(Tx("&Bearbeiten")));
    edit->setObjectName(QStringLiteral("EditMenu"));
    undoAction = item(edit, "UndoAction", Tx("Rückgängig"), QKeySequence::Undo);
    redoAction = item(edit, "RedoAction", Tx("Wiederholen"), QKeySequence::Redo);
    edit->addSeparator();
    nextAction = item(edit, "NextAction", Tx("Nächste zu prüfende Antwort"), QKeySequence(Qt::Key_F8));
    previousAction =
        item(edit, "PreviousAction", Tx("Vorige zu prüfende Antwort"), QKeySequence(Qt::SHIFT | Qt::Key_F8));
    checkedAction = item(edit, "CheckedAction", Tx("Als geprüft markieren"), QKeySequence(Qt::CTRL | Qt::Key_Return));
    // Both ways of redoing that desktops use, whatever the platform's default.
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Undo and redo start disabled and from then on follow canUndoChanged and canRedoChanged.
    undoAction->setEnabled(false);
    redoAction->setEnabled(false);
    connect(undoAction, &QAction::triggered, &undo, &QUndoStack::undo);
    connect(redoAction, &QAction::triggered, &undo, &QUndoStack::redo);
    connect(&undo, &QUndoStack::canUndoChanged, undoAction, &QAction::setEnabled);
    connect(&undo, &QUndoStack::canRedoChanged, redoAction, &QAction::setEnabled);
    connect(nextAction, &QAction::triggered, this, [this] { NextToCheck(1); });
    connect(previousAction, &QAction::triggered, this, [this] { NextToCheck(-1); });
    connect(checkedAction, &QAction::triggered, this, &TScanReview::MarkSelectedChecked);

    connect(readButton, &QPushButton::clicked, this, &TScanReview::ChooseFiles);
    connect(folderButton, &QPushButton::clicked, this, &TScanReview::ChooseFolder);
    connect(saveButton, &QPushButton::clicked, this, &TScanReview::SaveTableClick);
    connect(reportButton, &QPushButton::clicked, this, &TScanReview::ReportClick);
    connect(zoomBox, &QComboBox::currentIndexChanged, this,
            [this] { pageView->SetZoom(zoomBox->currentData().toDouble()); });
    // Choosing the row already shown is ignored, so ShowCopy does not reset the page and the
    // selection.
    connect(copyList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != copy)
            ShowCopy(row);
    });
    // Only the row counts; moving between cells of a row keeps the same page, which ShowPageOf
    // then skips loading.
    connect(answerTable, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0)
            ShowPageOf(row);
    });
    connect(pageView, &TScanPageView::boxClicked, this, &TScanReview::ClickBox);
    // A tab switch rebuilds the results only when they are stale and the results tab is the one
    // shown.
    connect(tabs, &QTabWidget::currentChanged, this, [this] { RefreshResults(); });
    pageView->SetZoom(0.5);
    // Save and report stay off until a reading finds at least one copy.
    saveButton->setEnabled(false);
    reportButton->setEnabled(false);
    resize(1280, 800);
}

TScanReview::~TScanReview() = default;

bool TScanReview::OpenForm(const QString &path, TError *error)
{
    if (!form.Open(path, error))
        return false;
    // The paper is A4. The render context, and through it the form reader, are built from it.
    PaperLayout(QStringLiteral("A4"), &paper);
    ctx = form.Context(PaperPage(paper, 600));
    // The reader needs ctx, so it is made after it; ShowPageOf uses it to read pages again.
    reader = std::make_unique<TFormReader>(ctx);
    setWindowTitle(Say(Tx("Scans prüfen – %1", {QFileInfo(path).fileName()})));
    FillCopies();
    return true;
}

void TScanReview::ReadFiles(const QStringList &files)
{
    // Does nothing while a reading runs, for an empty choice, or when the user cancels the
    // question about unsaved corrections.
    if (reading || files.isEmpty() || !AskToSave())
        return;
    // A fresh temporary folder for each reading. Replacing the unique_ptr deletes the previous
    // QTemporaryDir, which by default removes its folder.
    pictureDir = std::make_unique<QTemporaryDir>();
    TScanOptions options;
    // Pictures are written inside the temporary folder, but values name them only by the relative
    // folder name, which Corrected renames on saving.
    options.pictureFolder = QDir(pictureDir->path()).filePath(kPictureFolder);
    options.pictureFolderName = kPictureFolder;
    reading = std::make_unique<TScanReading>(ctx, files, options);
    // The dialog deletes itself when closed, and it closes by accepting on finished().
    auto *dialog = new TScanProgressDialog(reading.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Queued, so ReadingDone runs from the window's event loop rather than inside the signal's
    // emission.
    connect(reading.get(), &TScanReading::finished, this, &TScanReview::ReadingDone, Qt::QueuedConnection);
    reading->Start();
    dialog->show();
}

void TScanReview::ReadingDone()
{
    // Nothing to take when no reading is held.
    if (!reading)
        return;
    // Joins the thread before taking result and failures, so the worker has finished writing them.
    reading->Wait();
    result = std::move(reading->Result());
    failures = reading->Failures();
    // Dropping the reading is what lets ReadFiles start another one.
    reading.reset();
    // The old corrections refer to the old result, so the undo history is dropped.
    undo.clear();
    // One flag per copy and column, all unchecked.
    checked.assign(result.copies.size(), std::vector<bool>(result.columns.size(), false));
    toCheck.clear();
    // Turns review items that name a column into (copy index, column index) pairs, matched by copy
    // number and column name. Items whose copy or column is not found are dropped. Items without a
    // column are pages, which FillPages lists.
    for (const TReviewItem &item : result.review) {
        if (item.column.isEmpty())
            continue;
        const auto c = std::find_if(result.copies.begin(), result.copies.end(),
                                    [&](const TCopyAnswers &a) { return a.copy == item.copy; });
        const auto k = std::find_if(result.columns.begin(), result.columns.end(),
                                    [&](const TAnswerColumn &a) { return a.name == item.column; });
        if (c != result.copies.end() && k != result.columns.end())
            toCheck.emplace_back(int(c - result.copies.begin()), int(k - result.columns.begin()));
    }
    saveButton->setEnabled(!result.copies.empty());
    reportButton->setEnabled(!result.copies.empty());
    // copy is -1 so FillCopies selects no row, and selecting row 0 below counts as a new row for
    // the copy list's handler.
    copy = -1;
    FillCopies();
    FillPages();
    resultsStale = true;
    RefreshResults();
    // Setting the row emits currentRowChanged, which shows the first copy.
    if (!result.copies.empty())
        copyList->setCurrentRow(0);
    else
        pageView->SetMessage(Say(Tx("Keine Kopie gelesen")));
}

// Counts the listed answers of copy index c that are not yet checked, by scanning the whole list.
int TScanReview::ToCheck(int c) const
{
    int n = 0;
    for (const auto &[k, column] : toCheck)
        n += k == c && !checked[size_t(k)][size_t(column)];
    return n;
}

void TScanReview::FillCopies()
{
    // Signals are blocked, so rebuilding the list does not call ShowCopy for each row.
    const QSignalBlocker block(copyList);
    copyList->clear();
    for (size_t c = 0; c < result.copies.size(); ++c) {
        const int n = ToCheck(int(c));
        copyList->addItem(
            n ? Say(Tx("Kopie %1 – %2 zu prüfen", {QString::number(result.copies[c].copy), QString::number(n)}))
              : Say(Tx("Kopie %1", {QString::number(result.copies[c].copy)})));
        // Copies with answers still to check get a highlight colour; the others get the normal
        // text colour.
        copyList->item(int(c))->setForeground(n ? QColor(0xb3, 0x5c, 0x00) : palette().color(QPalette::Text));
    }
    if (copy >= 0)
        copyList->setCurrentRow(copy);
}

// Updates the texts in place rather than rebuilding, so the current row and scroll position stay.
// Rows past the list's count are skipped.
void TScanReview::RefreshCounts()
{
    for (size_t c = 0; c < result.copies.size() && int(c) < copyList->count(); ++c) {
        const int n = ToCheck(int(c));
        copyList->item(int(c))->setText(
            n ? Say(Tx("Kopie %1 – %2 zu prüfen", {QString::number(result.copies[c].copy), QString::number(n)}))
              : Say(Tx("Kopie %1", {QString::number(result.copies[c].copy)})));
        copyList->item(int(c))->setForeground(n ? QColor(0xb3, 0x5c, 0x00) : palette().color(QPalette::Text));
    }
}

// Lists the reading's failures first, then the review items without a column. Copy and page are
// added only when the item names a copy above 0, and the file name without its folder only when
// there is one.
void TScanReview::FillPages()
{
    pageList->clear();
    for (const TError &failure : failures)
        pageList->addItem(ErrorText(failure, MessageTable()));
    for (const TReviewItem &item : result.review) {
        if (!item.column.isEmpty())
            continue;
        QString text = Say(ReviewReasonText(item.reason));
        if (item.copy > 0)
            text = Say(Tx("%1 – Kopie %2, Seite %3", {text, QString::number(item.copy), QString::number(item.page)}));
        if (!item.file.isEmpty())
            text = Say(Tx("%1: %2", {text, QFileInfo(item.file).fileName()}));
        pageList->addItem(text);
    }
}

void TScanReview::ShowCopy(int c)
{
    if (c < 0 || size_t(c) >= result.copies.size())
        return;
    copy = c;
    // shownPage 0 makes ShowPageOf load the new copy's page even if it has the same page number as
    // before.
    shownPage = 0;
    {
        // Blocked, so setting the row does not come back into ShowCopy.
        const QSignalBlocker block(copyList);
        copyList->setCurrentRow(c);
    }
    FillAnswers();
    // Selects the copy's first listed answer not yet checked, in toCheck order, or row 0 when
    // there is none.
    int first = 0;
    for (const auto &[k, column] : toCheck)
        if (k == c && !checked[size_t(k)][size_t(column)]) {
            first = column;
            break;
        }
    SelectAnswer(first);
}

void TScanReview::SelectAnswer(int column)
{
    if (column < 0 || column >= answerTable->rowCount())
        return;
    // setCurrentCell emits currentCellChanged, which already calls ShowPageOf, and the second call
    // then finds the page shown. The explicit call covers a row that was already current, where no
    // signal comes.
    answerTable->setCurrentCell(column, 0);
    ShowPageOf(column);
}

void TScanReview::FillAnswers()
{
    // Blocked, so refilling the cells does not load a page; the current row is put back at the
    // end.
    const QSignalBlocker block(answerTable);
    const int row = answerTable->currentRow();
    // The row count follows the number of columns; with no copy shown, the cells are not filled.
    answerTable->setRowCount(int(result.columns.size()));
    if (copy < 0)
        return;
    const TCopyAnswers &answers = result.copies[size_t(copy)];
    for (size_t k = 0; k < result.columns.size(); ++k) {
        const std::vector<TBoxReading> &boxes = answers.boxes[k];
        // Shows the lowest confidence of the column's boxes; for example, 0.95 and 0.60 give 0.60.
        // A column without boxes shows none.
        double confidence = 1;
        bool unsure = false;
        for (const TBoxReading &b : boxes) {
            confidence = std::min(confidence, b.confidence);
            unsure = unsure || b.state == TBoxState::Unsure;
        }
        // listed means the answer is in toCheck, and done means it is checked. Listed rows still
        // open get the stronger background; other rows with an unsure box get the lighter one.
        const bool listed = std::find(toCheck.begin(), toCheck.end(), std::make_pair(copy, int(k))) != toCheck.end();
        const bool done = checked[size_t(copy)][k];
        const QStringList cells{result.columns[k].name, answers.values[k],
                                boxes.empty() ? QString() : QString::number(confidence, 'f', 2),
                                done     ? Say(Tx("✓ geprüft"))
                                : listed ? Say(Tx("prüfen"))
                                         : QString()};
        for (int i = 0; i < cells.size(); ++i) {
            auto *cell = new QTableWidgetItem(cells[i]);
            if (listed && !done)
                cell->setBackground(QColor(0xff, 0xe0, 0xb2));
            else if (unsure)
                cell->setBackground(QColor(0xff, 0xf3, 0xe0));
            answerTable->setItem(int(k), i, cell);
        }
    }
    if (row >= 0)
        answerTable->setCurrentCell(row, 0);
}

void TScanReview::ShowPageOf(int column)
{
    if (copy < 0 || column < 0 || size_t(column) >= result.columns.size())
        return;
    pageView->SetSelectedColumn(column);
    const TAnswerColumn &k = result.columns[size_t(column)];
    // A column's page is the page of its first box, or page 1 for a column without boxes. Only a
    // change of page loads anything.
    const int page = k.boxes.empty() ? 1 : k.boxes.front().page;
    if (page == shownPage)
        return;
    shownPage = page;
    const TCopyAnswers &answers = result.copies[size_t(copy)];
    const auto file = answers.pageFiles.find(page);
    // No page files at all means the copy did not come from scanned pages; otherwise only this
    // page is missing.
    if (file == answers.pageFiles.end()) {
        pageView->SetMessage(answers.pageFiles.empty() ? Say(Tx("Aus einem ausgefüllten PDF gelesen"))
                                                       : Say(Tx("Seite fehlt")));
        return;
    }
    // The page is read again to show it: only the answers are kept of a
    // reading of hundreds of pages.
    QImage grey;
    TError error;
    if (!LoadScanPage(file->second, &grey, &error)) {
        pageView->SetMessage(ErrorText(error, MessageTable()));
        return;
    }
    // Reads the page again to get the page image and box positions. The view draws the copy's
    // stored states over them where it can.
    TPageReading read = reader->Read(grey, true);
    if (read.status != TPageStatus::Read) {
        pageView->SetMessage(Say(ReviewReasonText(TReviewReason::UnreadableCode)));
        return;
    }
    // The view gets a pointer into result, so its frames follow later corrections of this copy.
    pageView->SetPage(read.page.convertToFormat(QImage::Format_RGB32), std::move(read.boxes), &answers);
}

// The current boxes and check flag of one answer, as a value the undo commands can keep.
TScanReview::TAnswerState TScanReview::State(int c, int column) const
{
    return TAnswerState{result.copies[size_t(c)].boxes[size_t(column)], bool(checked[size_t(c)][size_t(column)])};
}

// Called by TCorrection's undo and redo. It applies the state, recomputes the value from the
// boxes, brings that copy and answer into view, updates the counts and marks the results stale.
void TScanReview::SetState(int c, int column, const TAnswerState &state)
{
    TCopyAnswers &answers = result.copies[size_t(c)];
    answers.boxes[size_t(column)] = state.boxes;
    answers.values[size_t(column)] = ValueOf(result.columns[size_t(column)], state.boxes);
    checked[size_t(c)][size_t(column)] = state.checked;
    // Undoing a correction made on another copy switches to that copy first.
    if (copy != c)
        ShowCopy(c);
    FillAnswers();
    SelectAnswer(column);
    pageView->update();
    RefreshCounts();
    resultsStale = true;
    RefreshResults();
}

// Each correction also marks the answer checked, and undo brings back the old flag. The column
// name is the command's text.
void TScanReview::Correct(int c, int column, std::vector<TBoxReading> boxes, const QString &what)
{
    const TAnswerState before = State(c, column);
    undo.push(new TCorrection(this, c, column, before, TAnswerState{std::move(boxes), true}, what));
}

void TScanReview::ClickBox(int column, int box)
{
    if (copy < 0 || column < 0 || size_t(column) >= result.columns.size())
        return;
    const TAnswerColumn &k = result.columns[size_t(column)];
    std::vector<TBoxReading> boxes = result.copies[size_t(copy)].boxes[size_t(column)];
    // Text answers, and box numbers outside the column's readings, change nothing.
    if (box < 0 || size_t(box) >= boxes.size() || k.kind == TAnswerKind::Text)
        return;
    // A choice becomes only the clicked box marked. For example, with a marked, clicking c leaves
    // only c marked. A check flips just the clicked box, judged by CountsAsMarked.
    if (k.kind == TAnswerKind::Choice) {
        for (size_t b = 0; b < boxes.size(); ++b)
            boxes[b] = ByHand(int(b) == box);
    } else {
        boxes[size_t(box)] = ByHand(!CountsAsMarked(boxes[size_t(box)]));
    }
    Correct(copy, column, std::move(boxes), k.name);
}

void TScanReview::FlipSelected()
{
    const int column = answerTable->currentRow();
    if (copy < 0 || column < 0 || size_t(column) >= result.columns.size())
        return;
    const TAnswerColumn &k = result.columns[size_t(column)];
    const std::vector<TBoxReading> &boxes = result.copies[size_t(copy)].boxes[size_t(column)];
    if (boxes.empty() || k.kind == TAnswerKind::Text)
        return;
    // A check column flips its first box, as a click would.
    if (k.kind == TAnswerKind::Check) {
        ClickBox(column, 0);
        return;
    }
    // The choice after the last one marked; none after the last choice.
    int last = -1;
    for (size_t b = 0; b < boxes.size(); ++b)
        if (CountsAsMarked(boxes[b]))
            last = int(b);
    // For example, with 3 choices: none marked gives the first; the second marked gives the third;
    // the third marked gives none. Repeated Space thus cycles through each choice and empty,
    // starting after the last one marked.
    std::vector<TBoxReading> next(boxes.size(), ByHand(false));
    if (last + 1 < int(boxes.size()))
        next[size_t(last + 1)] = ByHand(true);
    Correct(copy, column, std::move(next), k.name);
}

// Pushes a correction with unchanged boxes, so marking as checked can be undone. An answer already
// checked is left alone.
void TScanReview::MarkSelectedChecked()
{
    const int column = answerTable->currentRow();
    if (copy < 0 || column < 0 || size_t(column) >= result.columns.size() || checked[size_t(copy)][size_t(column)])
        return;
    Correct(copy, column, result.copies[size_t(copy)].boxes[size_t(column)], result.columns[size_t(column)].name);
}

void TScanReview::NextToCheck(int step)
{
    if (toCheck.empty())
        return;
    // The position is (copy index, row), and pairs compare by copy, then by column.
    const std::pair<int, int> here{copy, answerTable->currentRow()};
    const int n = int(toCheck.size());
    // The listed answers in order; start after (or before) the one shown.
    int at = step > 0 ? -1 : n;
    for (int i = 0; i < n; ++i)
        if (step > 0 ? toCheck[size_t(i)] <= here : toCheck[size_t(i)] < here)
            at = step > 0 ? i : i + 1;
    for (int tried = 0; tried < n; ++tried) {
        // Wraps both ways and skips checked entries, but the n-th try is shown even if checked, so
        // F8 always moves while the list is not empty.
        at = ((at + step) % n + n) % n;
        const auto [c, column] = toCheck[size_t(at)];
        if (!checked[size_t(c)][size_t(column)] || tried == n - 1) {
            if (c != copy)
                ShowCopy(c);
            SelectAnswer(column);
            return;
        }
    }
}

// Unsaved means the undo stack is away from its clean index, so undoing back to the saved point
// counts as saved.
bool TScanReview::HasUnsavedCorrections() const { return !undo.isClean(); }

TReadResult TScanReview::Corrected(const QString &pictureFolderName) const
{
    TReadResult out = result;
    // Text values that start with the reading's folder name are renamed to the saved folder's
    // name; for example, bilder/p1.png becomes F/p1.png for a folder named F.
    const QString prefix = kPictureFolder + QLatin1Char('/');
    for (TCopyAnswers &answers : out.copies)
        for (size_t k = 0; k < out.columns.size(); ++k)
            if (out.columns[k].kind == TAnswerKind::Text && answers.values[k].startsWith(prefix))
                answers.values[k] = pictureFolderName + QLatin1Char('/') + answers.values[k].mid(prefix.size());
    // The answers listed keep their rows, with the value as corrected.
    for (TReviewItem &item : out.review) {
        if (item.column.isEmpty())
            continue;
        // Each item takes the corrected value of its copy and column, matched by number and name.
        // There is no break, so with duplicates the last match wins.
        for (size_t c = 0; c < out.copies.size(); ++c)
            for (size_t k = 0; k < out.columns.size(); ++k)
                if (out.copies[c].copy == item.copy && out.columns[k].name == item.column)
                    item.value = out.copies[c].values[k];
    }
    return out;
}

bool TScanReview::SaveTable(const QString &path, TError *error)
{
    const QString folder = PictureFolderPath(path);
    const TReadResult out = Corrected(QFileInfo(folder).fileName());
    // Pictures exist only after a reading. The first copy that fails stops the save before either
    // table is written.
    if (pictureDir) {
        const QDir from(QDir(pictureDir->path()).filePath(kPictureFolder));
        const QStringList names = from.entryList(QDir::Files);
        if (!names.isEmpty())
            QDir().mkpath(folder);
        for (const QString &name : names) {
            const QString to = QDir(folder).filePath(name);
            // QFile::copy does not overwrite, so a picture of the same name is removed first.
            QFile::remove(to);
            QFile picture(from.filePath(name));
            if (!picture.copy(to)) {
                *error = FileError(to, Tx("Die Datei kann nicht geschrieben werden: %1", {picture.errorString()}));
                return false;
            }
        }
    }
    // The review table's path is derived from the table's path. Both must be written before the
    // corrections count as saved.
    if (!WriteTable(path, AnswerTable(out), error) ||
        !WriteTable(ReviewTablePath(path), ReviewTable(out, [](const TText &t) { return Say(t); }), error))
        return false;
    // setClean marks this point of the undo history as the saved one.
    undo.setClean();
    return true;
}

bool TScanReview::WriteReport(const QString &path, TError *error)
{
    // A 1×1 canvas at the printer's resolution serves only to measure text while laying the form
    // out as printed.
    QImage measure = MakeCanvasImage(1, 1, ctx.printer.dpi);
    TTextMeasurer measurer(&measure);
    TPictureCache cache(form.doc.afilename);
    const TPageLayout layout =
        LayoutForm(form.doc, form.settings, TLayoutInput{ctx.printer, ctx.printer.dpi, 100}, measurer, cache);
    TReportFacts facts;
    facts.pagesPerCopy = layout.pages;
    // Counts every review item, pages as well as answers.
    facts.checkedByHand = int(result.review.size());
    const TSurveyResults counted = CountResults(result.columns, result.copies, kReportSamples);
    // Pictures are looked up under the temporary reading folder, where the values' relative names
    // resolve; with no reading, an empty folder is passed. Success means at least one page was
    // written.
    return WriteResultReport(path, ctx, layout, paper, result.columns, counted, facts,
                             pictureDir ? pictureDir->path() : QString(), MessageTable(), error) > 0;
}

void TScanReview::RefreshResults()
{
    // Works only when something changed and the results tab is shown; otherwise the stale flag
    // waits for the next tab switch.
    if (!resultsStale || tabs->currentIndex() != 1)
        return;
    resultsStale = false;
    // Deletes the widgets of the previous build together with their layout items.
    while (QLayoutItem *item = resultsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const TSurveyResults counted = CountResults(result.columns, result.copies, kReportSamples);
    TChartStyle style;
    style.font = font();
    style.text = palette().color(QPalette::WindowText);
    // Open answers are the listed, unchecked ones over all copies.
    int open = 0;
    for (size_t c = 0; c < result.copies.size(); ++c)
        open += ToCheck(int(c));
    auto *summary = new QLabel(
        Say(Tx("%1 Kopien, %2 Antworten zu prüfen", {QString::number(counted.copies), QString::number(open)})),
        resultsPage);
    summary->setObjectName(QStringLiteral("ResultsSummary"));
    resultsLayout->addWidget(summary);
    // The height of one text line, of which each bar gets 1.4 in the chart's minimum height.
    const double line = QFontMetricsF(font()).height();
    for (const TResultSection &section : counted.sections) {
        // A category that is not found, or has no name, gives an empty heading. The name is
        // escaped because the label shows rich text.
        const KatRec *kat = form.doc.Kat(section.category);
        auto *heading =
            new QLabel(QStringLiteral("<b>%1</b>").arg(kat && kat->name ? WStr(kat->name).toHtmlEscaped() : QString()),
                       resultsPage);
        heading->setObjectName(QStringLiteral("ResultsHeading"));
        resultsLayout->addWidget(heading);
        for (const TResultQuestion &question : section.questions) {
            // A text question gets a line with the number of copies that wrote something, instead
            // of a chart.
            if (question.kind == TResultKind::Text) {
                auto *text = new QLabel(
                    Say(Tx("%1: in %2 Kopien geschrieben", {result.columns[size_t(question.columns.front())].label,
                                                            QString::number(question.written)})),
                    resultsPage);
                text->setObjectName(QStringLiteral("ResultsText"));
                resultsLayout->addWidget(text);
                continue;
            }
            std::unique_ptr<QChart> chart = MakeResultChart(question, counted.copies, style, MessageTable());
            // The window has room for the answers' names in full.
            for (QAbstractAxis *axis : chart->axes(Qt::Vertical))
                axis->setTruncateLabels(false);
            // The view takes over the chart released from the unique_ptr.
            auto *view = new QChartView(chart.release(), resultsPage);
            view->setObjectName(QStringLiteral("ResultsChart"));
            view->setAccessibleName(Say(Tx("Diagramm")));
            view->setRenderHint(QPainter::Antialiasing);
            view->setMinimumHeight(int(ResultChartHeight(int(question.bars.size()), line * 1.4)));
            resultsLayout->addWidget(view);
        }
    }
    resultsLayout->addStretch(1);
}

// True when going on is fine: nothing is unsaved, a save succeeded, or the user chose Discard.
// Cancel, closing the box, or leaving the save dialog without a file all give false.
bool TScanReview::AskToSave()
{
    if (!HasUnsavedCorrections())
        return true;
    const auto answer = QMessageBox::question(
        this, Say(Tx("Scans prüfen")), Say(Tx("Die Korrekturen sind nicht gespeichert. Jetzt speichern?")),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) {
        SaveTableClick();
        return !HasUnsavedCorrections();
    }
    return answer == QMessageBox::Discard;
}

void TScanReview::ChooseFiles()
{
    const QStringList files =
        QFileDialog::getOpenFileNames(this, Say(Tx("Scans einlesen")), QString(),
                                      Say(Tx("Scans (*.png *.jpg *.jpeg *.tif *.tiff *.pdf);;Alle Dateien (*)")));
    // An empty choice is ignored by ReadFiles.
    ReadFiles(files);
}

void TScanReview::ChooseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, Say(Tx("Ordner einlesen")));
    if (folder.isEmpty())
        return;
    QStringList files;
    const QDir dir(folder);
    // Only files directly in the folder with these extensions, sorted by name ignoring case;
    // subfolders are not read.
    for (const QString &name :
         dir.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                        QStringLiteral("*.tif"), QStringLiteral("*.tiff"), QStringLiteral("*.pdf")},
                       QDir::Files, QDir::Name | QDir::IgnoreCase))
        files << dir.filePath(name);
    ReadFiles(files);
}

void TScanReview::SaveTableClick()
{
    const QString path =
        QFileDialog::getSaveFileName(this, Say(Tx("Tabelle speichern")), QString(), Say(Tx("CSV-Tabellen (*.csv)")));
    if (path.isEmpty())
        return;
    TError error;
    // ".csv" is added unless the name already ends in it, in any case; for example, "Umfrage"
    // becomes "Umfrage.csv".
    if (!SaveTable(path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".csv"),
                   &error))
        QMessageBox::warning(this, Say(Tx("Tabelle speichern")), ErrorText(error, MessageTable()));
}

void TScanReview::ReportClick()
{
    const QString path =
        QFileDialog::getSaveFileName(this, Say(Tx("Bericht erstellen")), QString(), Say(Tx("PDF-Dateien (*.pdf)")));
    if (path.isEmpty())
        return;
    TError error;
    // Likewise ".pdf" is added unless the name already ends in it, in any case.
    if (!WriteReport(path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf"),
                     &error))
        QMessageBox::warning(this, Say(Tx("Bericht erstellen")), ErrorText(error, MessageTable()));
}

void TScanReview::closeEvent(QCloseEvent *event)
{
    // Closing is refused when the user cancels the question about unsaved corrections.
    if (!AskToSave()) {
        event->ignore();
        return;
    }
    // A running reading is cancelled and joined, so its thread is not left writing into the
    // window's data.
    if (reading) {
        reading->Cancel();
        reading->Wait();
    }
    event->accept();
}

bool TScanReview::eventFilter(QObject *watched, QEvent *event)
{
    // Space without modifiers in the answer table flips the selected answer and is consumed, so
    // the table does not handle it too. Other events pass on.
    if (watched == answerTable && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        FlipSelected();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
