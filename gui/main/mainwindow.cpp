/*
 * Builds the main window and carries the document through its life. The constructor makes the six
 * tab pages, the menus and the button bar, and FormCreate fills the translation table and loads
 * the options. The first show then translates the window, opens a file named on the command line
 * and starts a one-second timer that offers the sample form. New, Open, Save and Save As go
 * through AskToSave and SaveFile and tell the shared session, whose signals refresh the tabs.
 * Closing asks in the same way, then stores the options and the window geometry.
 */
#include "gui/main/mainwindow.h"
#include "gui/scan/reviewlauncher.h"

#include "core/appfiles.h"
#include "core/dynaarray.h"
#include "core/projectfile.h"
#include "gui/fields/fieldstab.h"
#include "gui/language/languagemenu.h"
#include "gui/language/windowtranslation.h"
#include "gui/main/aboutbox.h"
#include "gui/main/formsession.h"
#include "gui/main/recentfiles.h"
#include "gui/pictures/picturetabs.h"
#include "gui/preview/previewtab.h"
#include "gui/settings/layouttab.h"
#include "gui/settings/settingbinding.h"
#include "gui/settings/voreinstellungentab.h"
#include "gui/widgets/controls.h"
#include "language/errortext.h"
#include "language/transtable.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

// Routes the engine's out-of-memory report to a modal critical box; ErrorText is given no
// translation table here.
void InstallOutOfMemoryBox()
{
    SetOutOfMemoryReporter([](const TError &error) {
        QMessageBox box(QMessageBox::Critical, QString(), ErrorText(error, nullptr), QMessageBox::Ok);
        box.exec();
    });
}

namespace {

// The program's icon in every size it ships in.
QIcon ProgramIcon()
{
    // Each size is added from its own resource file, so Qt can pick the nearest one instead of
    // scaling a single picture.
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1/formidex.png").arg(size), QSize(size, size));
    return icon;
}

// Size of the client area below the menu bar, in pixels; the constructor adds the menu bar's
// height when it sizes the window.
constexpr int kClientWidth = 764;
constexpr int kClientHeight = 582;
// The only filter of both the open and the save dialog, so only .fdx files are listed.
const QString kProjectFilter = QStringLiteral("Formidex (*.fdx)");

QFileDialog *ProjectDialog(QWidget *parent, const QString &name, QFileDialog::AcceptMode mode)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(name);
    // The dialog is not deleted when it closes, because AskFileName still reads selectedFiles
    // after exec returns and then deletes it itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setAcceptMode(mode);
    // Open accepts only an existing file. Save accepts any name, and the default suffix adds
    // ".fdx" when the typed name has none.
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilter(kProjectFilter);
    dialog->setDefaultSuffix(QStringLiteral("fdx"));
    return dialog;
}

// The chosen file of a project dialog, empty when it was cancelled.
QString AskFileName(QWidget *parent, const QString &name, QFileDialog::AcceptMode mode, const QString &current)
{
    QFileDialog *dialog = ProjectDialog(parent, name, mode);
    if (!current.isEmpty())
        dialog->selectFile(current);
    QString chosen;
    // Cancelling, or accepting with nothing selected, leaves the name empty, and every caller
    // treats that as "stop".
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().first();
    delete dialog;
    return chosen;
}

} // namespace

TMainForm::TMainForm(const QStringList &arguments, const QString &dataFolder, const QString &shippedFolder,
                     QWidget *parent)
    : QMainWindow(parent), arguments(arguments), shippedFolder(shippedFolder),
      session(new TFormSession(dataFolder, this))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Velmora Formidex 1.0"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    InstallOutOfMemoryBox();

    // The field and preview pages are made before the menus, because CreateMenus and
    // CreateEditMenu connect menu items straight to their slots.
    felderTab = new TFelderTab(*session);
    previewTab = new TPreviewTab(*session);
    auto *layoutTab = new TLayoutTab(*session);
    auto *hintergrundTab = new THintergrundTab(*session);
    auto *logoTab = new TLogoTab(*session);
    // Every setting of the record has its control on one of the pages.
    Q_ASSERT(layoutTab->Binding().Bound() + hintergrundTab->Binding().Bound() + logoTab->Binding().Bound() ==
             int(LayoutSettingList().size()));

    // The menus come before the button bar, because each button's tip is built from its menu
    // item's caption and shortcut.
    CreateMenus();
    auto *client = new QWidget(this);
    auto *column = new QVBoxLayout(client);
    // With no margins or spacing, the button bar and the tabs meet each other and the window's
    // edges.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(CreateButtonBar());
    PageControl1 = new QTabWidget(client);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const std::pair<QWidget *, QString> tabs[] = {
        {felderTab, QStringLiteral("Felder")},
        {new TVoreinstellungenTab(*session), QStringLiteral("Voreinstellungen")},
        {previewTab, QStringLiteral("Formular erzeugen")},
        {layoutTab, QStringLiteral("Layout")},
        {hintergrundTab, QStringLiteral("Hintergrund")},
        {logoTab, QStringLiteral("Logo")},
    };
    // The pages are named TabSheet1 to TabSheet6 in array order, because the counter is raised
    // after each use.
    int n = 1;
    for (const auto &[page, caption] : tabs) {
        page->setObjectName(QStringLiteral("TabSheet%1").arg(n++));
        PageControl1->addTab(page, caption);
    }
    column->addWidget(PageControl1, 1);
    setCentralWidget(client);
    // The style's list frames are lines of one device pixel, which a
    // fractional scale (1.5) rounds away on some sides; a border of one
    // logical pixel is filled and keeps all four at every scale.
    client->setStyleSheet(QStringLiteral("QAbstractItemView { border: 1px solid palette(mid); }"));
    // A request to show a field brings the Felder page to the front, whichever page was showing.
    connect(session, &TFormSession::fieldRequested, PageControl1,
            [this] { PageControl1->setCurrentWidget(felderTab); });

    // The timer is set up here but started only at the end of the first show; Timer1Timer stops it
    // at once, so it fires a single time.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);

    // EndeBtn is the window's cancel button.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // EndeBtn already exists here, made by CreateButtonBar above. Escape clicks it, which closes
    // through closeEvent and so still asks to save.
    connect(esc, &QShortcut::activated, EndeBtn, &QPushButton::click);

    AboutBox = new TAboutBox(this);
    // FormCreate runs after CreateMenus, because it uses the language menu made there.
    FormCreate();

    // The window starts at client size plus menu bar, centred on the primary screen. A geometry
    // saved at the last close then replaces both; an empty saved value leaves them as they are.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Where the user left the window last time, maximised or not.
    const std::unique_ptr<QSettings> user = UserSettings();
    restoreGeometry(user->value(QStringLiteral("MainWindow/geometry")).toByteArray());
    restoreState(user->value(QStringLiteral("MainWindow/state")).toByteArray());
    setWindowIcon(ProgramIcon());
}

TMainForm::~TMainForm()
{
    // The session outlives the window's own part by a little: its document
    // no longer reaches the window for a title.
    session->Doc().untitledName = nullptr;
    session->Doc().titleChanged = nullptr;
    // Removes the out-of-memory box installed in the constructor.
    SetOutOfMemoryReporter(nullptr);
}

void TMainForm::CreateMenus()
{
    QMenu *datei = menuBar()->addMenu(QStringLiteral("&Datei"));
    datei->setObjectName(QStringLiteral("Datei1"));
    Neu1 = MenuItem(datei, "Neu1", QStringLiteral("Neu"), QKeySequence(QStringLiteral("Ctrl+N")));
    ffnen1 = MenuItem(datei, "ffnen1", QStringLiteral("Öffnen..."), QKeySequence(QStringLiteral("Ctrl+O")));
    Speichern1 = MenuItem(datei, "Speichern1", QStringLiteral("Speichern"), QKeySequence(QStringLiteral("Ctrl+S")));
    Speichernunter1 = MenuItem(datei, "Speichernunter1", QStringLiteral("Speichern unter..."),
                               QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    QMenu *recent = datei->addMenu(QStringLiteral("Zuletzt geöffnet"));
    recent->setObjectName(QStringLiteral("ZuletztGeoeffnet1"));
    // The recent-file list fills its own submenu and reports a choice through fileChosen, which is
    // handled by OpenRecentFile.
    recentFiles = new TRecentFiles(recent, this);
    connect(recentFiles, &TRecentFiles::fileChosen, this, &TMainForm::OpenRecentFile);
    datei->addSeparator();
    Drucken1 = MenuItem(datei, "Drucken1", QStringLiteral("Drucken..."), QKeySequence(QStringLiteral("Ctrl+P")));
    Druckereinrichten1 = MenuItem(datei, "Druckereinrichten1", QStringLiteral("Drucker einrichten"));
    AlsPDFexportieren1 = MenuItem(datei, "AlsPDFexportieren1", QStringLiteral("Als PDF exportieren..."));
    AlsausfuellbaresPDFexportieren1 =
        MenuItem(datei, "AlsausfuellbaresPDFexportieren1", QStringLiteral("Als ausfüllbares PDF exportieren..."));
    ScansEinlesen1 = MenuItem(datei, "ScansEinlesen1", QStringLiteral("Scans einlesen..."));
    datei->addSeparator();
    Beenden1 = MenuItem(datei, "Beenden1", QStringLiteral("Beenden"), QKeySequence(QStringLiteral("Ctrl+Q")));

    CreateEditMenu();

    languageMenu = new TLanguageMenu(*session, menuBar(), this);

    QMenu *hilfe = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    hilfe->setObjectName(QStringLiteral("Hilfe1"));
    ber1 = MenuItem(hilfe, "ber1", QStringLiteral("Über..."));

    connect(Neu1, &QAction::triggered, this, &TMainForm::Neu1Click);
    connect(ffnen1, &QAction::triggered, this, &TMainForm::OpenBtnClick);
    connect(Speichern1, &QAction::triggered, this, &TMainForm::SaveBtnClick);
    connect(Speichernunter1, &QAction::triggered, this, &TMainForm::SaveAsBtnClick);
    // The print and export items go straight to the preview page's slots; the window adds nothing
    // to them.
    connect(Drucken1, &QAction::triggered, previewTab, &TPreviewTab::Drucken1Click);
    connect(Druckereinrichten1, &QAction::triggered, previewTab, &TPreviewTab::Druckereinrichten1Click);
    connect(AlsPDFexportieren1, &QAction::triggered, previewTab, &TPreviewTab::AlsPDFexportieren1Click);
    connect(AlsausfuellbaresPDFexportieren1, &QAction::triggered, previewTab,
            &TPreviewTab::AlsausfuellbaresPDFexportieren1Click);
    connect(ScansEinlesen1, &QAction::triggered, this, &TMainForm::ScansEinlesen1Click);
    connect(Beenden1, &QAction::triggered, this, &TMainForm::Beenden1Click);
    connect(ber1, &QAction::triggered, this, &TMainForm::ber1Click);
}

void TMainForm::CreateEditMenu()
{
    QMenu *menu = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    menu->setObjectName(QStringLiteral("Bearbeiten1"));
    Rckgngig1 = MenuItem(menu, "Rckgngig1", QStringLiteral("Rückgängig"), QKeySequence(QStringLiteral("Ctrl+Z")));
    Wiederholen1 =
        MenuItem(menu, "Wiederholen1", QStringLiteral("Wiederholen"), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    menu->addSeparator();
    Ausschneiden1 =
        MenuItem(menu, "Ausschneiden1", QStringLiteral("Ausschneiden"), QKeySequence(QStringLiteral("Ctrl+X")));
    Kopieren1 = MenuItem(menu, "Kopieren1", QStringLiteral("Kopieren"), QKeySequence(QStringLiteral("Ctrl+C")));
    Einfgen1 = MenuItem(menu, "Einfgen1", QStringLiteral("Einfügen"), QKeySequence(QStringLiteral("Ctrl+V")));
    // Actions start enabled, so undo and redo are switched off until the stack reports a step it
    // can undo or redo.
    ResetUndoItems();

    QUndoStack *undo = &session->UndoStack();
    connect(Rckgngig1, &QAction::triggered, undo, &QUndoStack::undo);
    connect(Wiederholen1, &QAction::triggered, undo, &QUndoStack::redo);
    // Each item stays enabled only while the history has a step on its side.
    connect(undo, &QUndoStack::canUndoChanged, Rckgngig1, &QAction::setEnabled);
    connect(undo, &QUndoStack::canRedoChanged, Wiederholen1, &QAction::setEnabled);
    // The menu items keep their captions; the step they act on is their tip.
    connect(undo, &QUndoStack::undoTextChanged, Rckgngig1, &QAction::setToolTip);
    connect(undo, &QUndoStack::redoTextChanged, Wiederholen1, &QAction::setToolTip);
    // AnnounceReplaced clears the stack with its signals blocked, so no canUndoChanged or text
    // change arrives; documentReplaced resets the two items instead.
    connect(session, &TFormSession::documentReplaced, this, &TMainForm::ResetUndoItems);
    // Cut, copy and paste act on the field page, whichever page is showing.
    connect(Ausschneiden1, &QAction::triggered, felderTab, &TFelderTab::Ausschneiden1Click);
    connect(Kopieren1, &QAction::triggered, felderTab, &TFelderTab::Kopieren1Click);
    connect(Einfgen1, &QAction::triggered, felderTab, &TFelderTab::Einfgen1Click);
}

void TMainForm::ResetUndoItems()
{
    Rckgngig1->setEnabled(false);
    Wiederholen1->setEnabled(false);
    Rckgngig1->setToolTip(QString());
    Wiederholen1->setToolTip(QString());
}

QWidget *TMainForm::CreateButtonBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("ButtonBar"));
    bar->setFixedHeight(41);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    OpenBtn = Button("OpenBtn", QStringLiteral("Öffnen..."), bar);
    SaveBtn = Button("SaveBtn", QStringLiteral("Speichern"), bar);
    SaveAsBtn = Button("SaveAsBtn", QStringLiteral("Speichern unter..."), bar);
    DruckenBtn = Button("DruckenBtn", QStringLiteral("Drucken"), bar);
    EndeBtn = Button("EndeBtn", QStringLiteral("Beenden"), bar);
    // Pairs each button with the menu item it repeats. A tip reads like "Speichern (Ctrl+S)", with
    // the shortcut in the platform's own notation; Drucken has no pair because its tip is its own.
    const std::pair<QPushButton *, QAction *> buttons[] = {
        {OpenBtn, ffnen1}, {SaveBtn, Speichern1}, {SaveAsBtn, Speichernunter1}, {EndeBtn, Beenden1}};
    for (const auto &[button, action] : buttons) {
        button->setFocusPolicy(Qt::TabFocus);
        button->setToolTip(action->text() + QStringLiteral(" (") +
                           action->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
        row->addWidget(button);
    }
    // The button prints every page at once; Ctrl+P asks first.
    row->insertWidget(3, DruckenBtn);
    DruckenBtn->setFocusPolicy(Qt::TabFocus);
    DruckenBtn->setToolTip(QStringLiteral("Alle Seiten drucken"));
    // The trailing stretch keeps the buttons packed to the left at any window width.
    row->addStretch(1);
    connect(OpenBtn, &QPushButton::clicked, this, &TMainForm::OpenBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TMainForm::SaveBtnClick);
    connect(SaveAsBtn, &QPushButton::clicked, this, &TMainForm::SaveAsBtnClick);
    connect(DruckenBtn, &QPushButton::clicked, previewTab, &TPreviewTab::DruckenBtnClick);
    connect(EndeBtn, &QPushButton::clicked, this, &TMainForm::EndeBtnClick);
    return bar;
}

void TMainForm::FormCreate()
{
    // Told once the table is whole: putting the report into words looks its
    // texts up in that very table.
    TError damage;
    session->Translation().BuildTranslation(&damage);
    // A damaged table is only reported; start-up goes on with what could be built.
    if (damage.Failed())
        QMessageBox::warning(this, QString(), session->Describe(damage), QMessageBox::Ok);
    TFormDocument &doc = session->Doc();
    // The document asks for its untitled name each time it needs one, so the name follows the
    // interface language set later.
    doc.untitledName = [this] { return session->Message(msgUntitledName); };
    // A title change also marks the drawn pages out of date.
    doc.titleChanged = [this](const QString &title) {
        setWindowTitle(title);
        session->AnnounceChanged();
    };
    LoadOptions(session->Options(), session->DataFolder());
    languageMenu->CheckStartLanguage();
}

void TMainForm::showEvent(QShowEvent *event)
{
    // showEvent fires at every show, including after the window was hidden; the guard in FormShow
    // lets its work run only once.
    QMainWindow::showEvent(event);
    FormShow();
}

void TMainForm::FormShow()
{
    // infirst becomes true on the first show and nothing here resets it.
    if (infirst)
        return;
    infirst = true;
    // The messages are registered first; then the table, the options' current language and the
    // toolkit's texts all follow languagesetto.
    session->Translation().RegisterMessages();
    TLanguageOptions &options = session->Options();
    session->Translation().language = options.languagesetto;
    options.language = options.languagesetto;
    LoadToolkitTranslation(session->Translation().language);
    // Numbers as the interface language writes them, not as the system
    // locale does; dialogs are windows of their own and take the default.
    const QLocale locale = InterfaceLocale(session->Translation().language);
    QLocale::setDefault(locale);
    setLocale(locale);
    // Language 0 is German, the language the window is built in, so only the other languages need
    // the walk over the components.
    if (session->Translation().language != 0)
        TranslateComponents(session->Translation());
    // The application's display name goes through the same table as the window's texts.
    QApplication::setApplicationDisplayName(
        session->Translation().TranslateText(QApplication::applicationDisplayName()));
    // maincap is taken after the walk, so it holds the translated title.
    session->Doc().maincap = windowTitle();
    // After the start-up translation: file names are not texts to translate.
    recentFiles->Show();
    // The document is marked unchanged before any file is opened, so the start-up document does
    // not ask to be saved.
    session->Doc().SetUnChanged();
    // A file named on the command line that cannot be read is told as
    // "Öffnen..." tells it; what could be read stays for rescue.
    if (!arguments.isEmpty()) {
        TError error;
        // Only the first argument is opened. A failure is shown under the caption of the Öffnen
        // item, which is already translated at this point.
        if (!OpenFileWithName(arguments.first(), &error))
            ShowError(ffnen1->text(), error);
    }
    Timer1->start();
}

void TMainForm::Timer1Timer()
{
    // Stopping first makes the timer a one-shot: the question comes once, about a second after the
    // first show.
    Timer1->stop();
    const auto answer =
        QMessageBox::question(this, session->Message(msgOpenTestFileTitle), session->Message(msgOpenTestFileQuestion),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    // The sample lies with the shipped files, which is not the current folder
    // of an installed program; one in the current folder still comes first.
    const QString name = session->Message(msgTestFileName);
    const QString sample = QFileInfo::exists(name) ? name : shippedFolder + name;
    TError error;
    if (!OpenFileWithName(sample, &error))
        ShowError(ffnen1->text(), error);
}

void TMainForm::OpenRecentFile(const QString &path)
{
    // A file that no longer exists is dropped from the list and reported before AskToSave, so the
    // user is not asked to save for a file that cannot be opened.
    if (!QFileInfo::exists(path)) {
        recentFiles->Remove(path);
        QMessageBox::warning(
            this, ffnen1->text(),
            session->Text(Tx("Die Datei „%1“ gibt es nicht mehr; sie wurde aus „Zuletzt geöffnet“ genommen.", {path})),
            QMessageBox::Ok);
        return;
    }
    // Cancel in the save question, or a save that failed, keeps the current document.
    if (!AskToSave())
        return;
    TError error;
    if (!OpenFileWithName(path, &error))
        ShowError(ffnen1->text(), error);
}

bool TMainForm::OpenFileWithName(const QString &path, TError *error)
{
    // Calls the free function of the same name; this member adds the recent-file entry and the
    // announcements.
    const bool ok = ::OpenFileWithName(path, session->Doc(), session->Settings(), error);
    // Only a file that was read successfully joins the recent list.
    if (ok)
        recentFiles->Add(path);
    // The three announcements go out even when reading failed: the document holds whatever was
    // read, and the lists, the settings controls and the pages show it.
    session->AnnounceReplaced();
    session->AnnounceSettingsReplaced();
    session->AnnounceChanged();
    return ok;
}

void TMainForm::DocumentReplaced() { session->AnnounceReplaced(); }

// An unchanged document passes at once. Yes saves and passes only if the save worked, and a
// cancelled file dialog counts as a failure. No passes without saving, and Cancel stops.
bool TMainForm::AskToSave()
{
    if (!session->Doc().changed)
        return true;
    const auto answer =
        QMessageBox::question(this, session->Message(msgSaveTitle), session->Message(msgSaveChangesQuestion),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return SaveFile();
    return answer == QMessageBox::No;
}

void TMainForm::Neu1Click()
{
    if (!AskToSave())
        return;
    // NewAll empties the document, and AnnounceReplaced clears the undo history and refreshes the
    // lists. No settings announcement is sent, so the layout controls stay as they are.
    session->Doc().NewAll();
    session->AnnounceReplaced();
}

void TMainForm::OpenBtnClick()
{
    if (AskToSave())
        OpenFile();
}

bool TMainForm::OpenFile()
{
    // Open starts with no file preselected.
    const QString name = AskFileName(this, QStringLiteral("OpenDialog2"), QFileDialog::AcceptOpen, QString());
    if (name.isEmpty())
        return false;
    TError error;
    const bool ok = OpenFileWithName(name, &error);
    if (!ok)
        ShowError(ffnen1->text(), error);
    return ok;
}

void TMainForm::SaveBtnClick() { SaveFile(); }

// The reader reads the form from its file: a changed or never saved form is
// saved first, as leaving it would ask.
void TMainForm::ScansEinlesen1Click()
{
    if (!AskToSave())
        return;
    // An unchanged form can still have no file after AskToSave; SaveFile then asks for a name, and
    // cancelling there stops the reader.
    if (session->Doc().afilename.isEmpty() && !SaveFile())
        return;
    StartScanReview(this, *session, session->Doc().afilename);
}

bool TMainForm::SaveFile()
{
    TFormDocument &doc = session->Doc();
    // A document that was never saved gets its name from the save dialog first; a cancelled dialog
    // saves nothing and returns false.
    if (doc.afilename.isEmpty()) {
        const QString name = AskFileName(this, QStringLiteral("SaveDialog1"), QFileDialog::AcceptSave, QString());
        if (name.isEmpty())
            return false;
        doc.afilename = name;
    }
    TError error;
    const bool ok = SaveTheFile(doc, session->Settings(), &error);
    // Only a successful write clears the changed mark and adds the file to the recent list,
    // through DocumentSaved.
    if (ok)
        DocumentSaved();
    else
        ShowError(session->Message(msgSaveTitle), error);
    return ok;
}

void TMainForm::SaveAsBtnClick()
{
    TFormDocument &doc = session->Doc();
    // Save As preselects the current file name, if there is one.
    const QString name = AskFileName(this, QStringLiteral("SaveDialog1"), QFileDialog::AcceptSave, doc.afilename);
    if (name.isEmpty())
        return;
    doc.afilename = name;
    TError error;
    if (SaveTheFile(doc, session->Settings(), &error))
        DocumentSaved();
    else
        ShowError(session->Message(msgSaveTitle), error);
}

void TMainForm::DocumentSaved()
{
    // Marking the stack clean means that undoing past this point marks the document changed again;
    // the name then becomes the most recent file.
    session->DocumentSaved();
    recentFiles->Add(session->Doc().afilename);
}

void TMainForm::EndeBtnClick() { close(); }

void TMainForm::Beenden1Click() { close(); }

void TMainForm::ber1Click() { AboutBox->exec(); }

void TMainForm::closeEvent(QCloseEvent *event)
{
    // FormCloseQuery returns false when the user cancels or saving fails; ignoring the event keeps
    // the window open.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // The options and the geometry are stored only when the close goes through.
    FormClose();
    event->accept();
}

bool TMainForm::FormCloseQuery() { return AskToSave(); }

void TMainForm::FormClose()
{
    // The options go back to the data folder. Geometry and window state go to the user settings,
    // which the constructor reads at the next start.
    SaveOptions(session->Options(), session->DataFolder());
    const std::unique_ptr<QSettings> user = UserSettings();
    user->setValue(QStringLiteral("MainWindow/geometry"), saveGeometry());
    user->setValue(QStringLiteral("MainWindow/state"), saveState());
}

void TMainForm::ShowError(const QString &title, const TError &error)
{
    // Describe puts the error into words of the interface language through the translation table.
    QMessageBox::critical(this, title, session->Describe(error), QMessageBox::Ok);
}
