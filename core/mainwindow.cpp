/*
 * Builds and runs the main designer window. The constructor creates the menus, then a button bar
 * mirroring their actions, then six tabs, binds settings and controls, and ends with FormCreate,
 * which loads the translation table and the options. The first show applies the chosen language,
 * opens a file named on the command line and starts a timer that offers the test file once. File
 * commands share AskToSave and SaveFile, and each load goes through the free OpenFileWithName,
 * then DocumentReplaced and ShowDocument. An application-wide event filter lays out the Felder
 * page and turns wheel turns on the preview into page steps.
 */
#include "core/mainwindow.h"

#include "core/aboutbox.h"
#include "core/appfiles.h"
#include "core/controls.h"
#include "core/dynaarray.h"
#include "core/filenameedit.h"
#include "core/projectfile.h"
#include "language/errortext.h"
#include "language/translateform.h"
#include "language/transtable.h"
#include "language/windowtranslation.h"
#include "layout/previewpages.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

void InstallOutOfMemoryBox()
{
    // The reporter shows a modal critical box with no translation table; ~TMainForm sets it back
    // to null, so it lasts only as long as the window.
    SetOutOfMemoryReporter([](const TError &error) {
        QMessageBox box(QMessageBox::Critical, QString(), ErrorText(error, nullptr), QMessageBox::Ok);
        box.exec();
    });
}

namespace {

// Client area size without the menu bar, whose height the constructor adds.
constexpr int kClientWidth = 764;
constexpr int kClientHeight = 582;
// Fixed height of the field editor at the bottom of the Felder page; TabSheet1Resize splits the
// rest between the two lists.
constexpr int kFieldEditorHeight = 84;
const QString kProjectFilter = QStringLiteral("Formidex (*.fdx)");

// Range, step and decimals all come from spin::FieldCm, so every centimetre box made here behaves
// alike.
QDoubleSpinBox *CmSpin(const QString &name, double value, QWidget *parent)
{
    auto *e = new QDoubleSpinBox(parent);
    e->setObjectName(name);
    e->setRange(spin::FieldCm.minValue, spin::FieldCm.maxValue);
    e->setSingleStep(spin::FieldCm.step);
    e->setDecimals(spin::FieldCm.decimals);
    e->setAlignment(Qt::AlignRight);
    e->setValue(value);
    return e;
}

QTreeWidget *ListView(const QString &name, const QString &column, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(1);
    list->setHeaderLabels({column});
    // Without root decoration the tree shows as a flat one-column list.
    list->setRootIsDecorated(false);
    list->setAccessibleName(column);
    return list;
}

QFileDialog *ProjectDialog(QWidget *parent, const QString &name, QFileDialog::AcceptMode mode)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(name);
    // Not deleted on close: AskFileName still reads selectedFiles after exec and deletes the
    // dialog itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // The same dialog on every desktop, and one the tests can fill in.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    // Opening needs an existing file; saving may name a new one, and the default suffix adds
    // ".fdx" when none is typed.
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilter(kProjectFilter);
    dialog->setDefaultSuffix(QStringLiteral("fdx"));
    return dialog;
}

// The chosen file of a project dialog, empty when it was cancelled.
QString AskFileName(QWidget *parent, const QString &name, QFileDialog::AcceptMode mode, const QString &current)
{
    QFileDialog *dialog = ProjectDialog(parent, name, mode);
    // Save As passes the document's file name here so the dialog starts on it.
    if (!current.isEmpty())
        dialog->selectFile(current);
    QString chosen;
    // A fresh dialog is made for each call and deleted afterwards, so nothing carries over between
    // calls except what current preselects.
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().first();
    delete dialog;
    return chosen;
}

} // namespace

TMainForm::TMainForm(const QStringList &arguments, const QString &dataFolder, QWidget *parent)
    : QMainWindow(parent), arguments(arguments), dataFolder(dataFolder), preview(std::make_unique<TPreviewPages>())
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Velmora Formidex 1.0"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    InstallOutOfMemoryBox();

    // Menus come first: CreateButtonBar reads the actions' texts and shortcuts for its tooltips,
    // and the Escape shortcut below needs EndeBtn.
    CreateMenus();
    auto *client = new QWidget(this);
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(CreateButtonBar());
    PageControl1 = new QTabWidget(client);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const std::pair<QWidget *, QString> tabs[] = {
        {CreateFelderTab(), QStringLiteral("Felder")},
        {CreateVoreinstellungenTab(), QStringLiteral("Voreinstellungen")},
        {CreatePreviewTab(), QStringLiteral("Formular erzeugen")},
        {CreateLayoutTab(), QStringLiteral("Layout")},
        {CreateHintergrundTab(), QStringLiteral("Hintergrund")},
        {CreateLogoTab(), QStringLiteral("Logo")},
    };
    // Tabs are named TabSheet1 to TabSheet6 in the order given; index 2, the preview, is the tab
    // eventFilter checks for wheel turns.
    int n = 1;
    for (const auto &[page, caption] : tabs) {
        page->setObjectName(QStringLiteral("TabSheet%1").arg(n++));
        PageControl1->addTab(page, caption);
    }
    column->addWidget(PageControl1, 1);
    setCentralWidget(client);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TMainForm::PageControl1Change);
    // Binding and connecting run only after every tab exists, since they reach controls on several
    // pages.
    BindSettings();
    ConnectPictureControls();
    ConnectEditControls();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);

    // EndeBtn is the window's cancel button.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, EndeBtn, &QPushButton::click);
    // Installed on the whole application so wheel events reach this window whatever widget
    // receives them; the destructor removes it first.
    qApp->installEventFilter(this);

    AboutBox = new TAboutBox(this);
    // FormCreate runs last, once all controls and the about box exist, because it sets up the
    // filename edits and creates the translation form.
    FormCreate();

    // The window gets the fixed client size plus the menu bar, then is centred on the primary
    // screen when there is one.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm()
{
    // The filter goes first so no further event reaches the window while it is torn down; the
    // memory reporter is cleared last.
    qApp->removeEventFilter(this);
    DisconnectEditControls();
    SetOutOfMemoryReporter(nullptr);
}

void TMainForm::CreateMenus()
{
    QMenu *datei = menuBar()->addMenu(QStringLiteral("&Datei"));
    datei->setObjectName(QStringLiteral("Datei1"));
    Neu1 = MenuItem(datei, "Neu1", QStringLiteral("Neu"), QKeySequence(QStringLiteral("Ctrl+N")));
    ffnen1 = MenuItem(datei, "ffnen1", QStringLiteral("Öffnen..."),
                      QKeySequence(QStringLiteral("Ctrl+O")));
    Speichern1 = MenuItem(datei, "Speichern1", QStringLiteral("Speichern"),
                          QKeySequence(QStringLiteral("Ctrl+S")));
    Speichernunter1 = MenuItem(datei, "Speichernunter1", QStringLiteral("Speichern unter..."),
                               QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    datei->addSeparator();
    Drucken1 = MenuItem(datei, "Drucken1", QStringLiteral("Drucken"),
                        QKeySequence(QStringLiteral("Ctrl+P")));
    Druckereinrichten1 = MenuItem(datei, "Druckereinrichten1", QStringLiteral("Drucker einrichten"));
    AlsPDFexportieren1 =
        MenuItem(datei, "AlsPDFexportieren1", QStringLiteral("Als PDF exportieren..."));
    AlsausfuellbaresPDFexportieren1 = MenuItem(datei, "AlsausfuellbaresPDFexportieren1",
                                               QStringLiteral("Als ausfüllbares PDF exportieren..."));
    datei->addSeparator();
    Beenden1 = MenuItem(datei, "Beenden1", QStringLiteral("Beenden"),
                        QKeySequence(QStringLiteral("Ctrl+Q")));

    CreateEditMenu();

    QMenu *sprache = menuBar()->addMenu(QStringLiteral("&Sprache"));
    sprache->setObjectName(QStringLiteral("Sprache1"));
    // A QActionGroup is exclusive by default, so checking one language unchecks the others;
    // Deutsch starts checked.
    SpracheGroup = new QActionGroup(this);
    Deutsch1 = MenuItem(sprache, "Deutsch1", QStringLiteral("Deutsch"));
    English1 = MenuItem(sprache, "English1", QStringLiteral("English"));
    Franais1 = MenuItem(sprache, "Franais1", QStringLiteral("Français"));
    Nederlands1 = MenuItem(sprache, "Nederlands1", QStringLiteral("Nederlands"));
    for (QAction *item : {Deutsch1, English1, Franais1, Nederlands1}) {
        item->setCheckable(true);
        SpracheGroup->addAction(item);
    }
    Deutsch1->setChecked(true);
    sprache->addSeparator();
    bersetzen1 = MenuItem(sprache, "bersetzen1", QStringLiteral("Übersetzen..."));
    ConnectLanguageMenu();

    QMenu *hilfe = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    hilfe->setObjectName(QStringLiteral("Hilfe1"));
    ber1 = MenuItem(hilfe, "ber1", QStringLiteral("Über..."));

    connect(Neu1, &QAction::triggered, this, &TMainForm::Neu1Click);
    connect(ffnen1, &QAction::triggered, this, &TMainForm::OpenBtnClick);
    connect(Speichern1, &QAction::triggered, this, &TMainForm::SaveBtnClick);
    connect(Speichernunter1, &QAction::triggered, this, &TMainForm::SaveAsBtnClick);
    connect(Drucken1, &QAction::triggered, this, &TMainForm::DruckenBtnClick);
    connect(Druckereinrichten1, &QAction::triggered, this, &TMainForm::Druckereinrichten1Click);
    connect(AlsPDFexportieren1, &QAction::triggered, this, &TMainForm::AlsPDFexportieren1Click);
    connect(AlsausfuellbaresPDFexportieren1, &QAction::triggered, this,
            &TMainForm::AlsausfuellbaresPDFexportieren1Click);
    connect(Beenden1, &QAction::triggered, this, &TMainForm::Beenden1Click);
    connect(ber1, &QAction::triggered, this, &TMainForm::ber1Click);
}

QWidget *TMainForm::CreateButtonBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("ButtonBar"));
    // Fixed at 41 px high, with 4 px margins on every side.
    bar->setFixedHeight(41);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    OpenBtn = Button("OpenBtn", QStringLiteral("Öffnen..."), bar);
    SaveBtn = Button("SaveBtn", QStringLiteral("Speichern"), bar);
    SaveAsBtn = Button("SaveAsBtn", QStringLiteral("Speichern unter..."), bar);
    DruckenBtn = Button("DruckenBtn", QStringLiteral("Drucken"), bar);
    EndeBtn = Button("EndeBtn", QStringLiteral("Beenden"), bar);
    const std::pair<QPushButton *, QAction *> buttons[] = {
        {OpenBtn, ffnen1}, {SaveBtn, Speichern1}, {SaveAsBtn, Speichernunter1}, {DruckenBtn, Drucken1},
        {EndeBtn, Beenden1}};
    for (const auto &[button, action] : buttons) {
        // With TabFocus a click does not take focus from the control being edited, yet Tab still
        // reaches the buttons.
        button->setFocusPolicy(Qt::TabFocus);
        // Tooltips repeat the menu text and its shortcut, e.g. "Speichern (Ctrl+S)" where the
        // platform writes shortcuts that way.
        button->setToolTip(action->text() + QStringLiteral(" (") +
                           action->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
        row->addWidget(button);
    }
    row->addStretch(1);
    connect(OpenBtn, &QPushButton::clicked, this, &TMainForm::OpenBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TMainForm::SaveBtnClick);
    connect(SaveAsBtn, &QPushButton::clicked, this, &TMainForm::SaveAsBtnClick);
    connect(DruckenBtn, &QPushButton::clicked, this, &TMainForm::DruckenBtnClick);
    connect(EndeBtn, &QPushButton::clicked, this, &TMainForm::EndeBtnClick);
    return bar;
}

// The lists and their commands are created here so the window stands whole;
// what they do belongs to the editing commands.
QWidget *TMainForm::CreateFelderTab()
{
    auto *page = new QWidget;
    // Resizes of this page reach eventFilter, which places the three panels by hand through
    // TabSheet1Resize; the page has no layout of its own.
    page->installEventFilter(this);

    categoryPanel = new QWidget(page);
    categoryPanel->setObjectName(QStringLiteral("Panel2"));
    auto *catRow = new QHBoxLayout(categoryPanel);
    ListView2 = ListView(QStringLiteral("ListView2"), QStringLiteral("Kategorie"), categoryPanel);
    // One category at a time, but several fields may be selected together.
    ListView2->setSelectionMode(QAbstractItemView::SingleSelection);
    catRow->addWidget(ListView2, 1);
    auto *catButtons = new QVBoxLayout;
    NewKategorieBtn = Button("NewKategorieBtn", QStringLiteral("Neue Kategorie"), categoryPanel);
    KategorieBearbeitenBtn =
        Button("KategorieBearbeitenBtn", QStringLiteral("Bearbeiten"), categoryPanel);
    KategorienachObenBtn = Button("KategorienachObenBtn", QStringLiteral("Nach oben"), categoryPanel);
    KategorieLoechenBtn = Button("KategorieLoechenBtn", QStringLiteral("Löschen"), categoryPanel);
    KategorienachuntenBtn =
        Button("KategorienachuntenBtn", QStringLiteral("Nach unten"), categoryPanel);
    for (QPushButton *b :
         {NewKategorieBtn, KategorieBearbeitenBtn, KategorienachObenBtn, KategorieLoechenBtn, KategorienachuntenBtn})
        catButtons->addWidget(b);
    catButtons->addStretch(1);
    catRow->addLayout(catButtons);

    fieldPanel = new QWidget(page);
    fieldPanel->setObjectName(QStringLiteral("Panel3"));
    auto *fieldRow = new QHBoxLayout(fieldPanel);
    ListView1 = ListView(QStringLiteral("ListView1"), QStringLiteral("Bezeichnung"), fieldPanel);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fieldRow->addWidget(ListView1, 1);
    auto *fieldButtons = new QGridLayout;
    NeuesProduktBtn = Button("NeuesProduktBtn", QStringLiteral("Neues Feld"), fieldPanel);
    ProduktLoeschenBtn = Button("ProduktLoeschenBtn", QStringLiteral("Löschen"), fieldPanel);
    ProduktNachObenBtn = Button("ProduktNachObenBtn", QStringLiteral("Nach oben"), fieldPanel);
    ProduktNachUntenBtn = Button("ProduktNachUntenBtn", QStringLiteral("Nach unten"), fieldPanel);
    AndereKategorieBtn = Button("AndereKategorieBtn", QStringLiteral("Andere Kateg."), fieldPanel);
    NeuesAnkreuzfeldBtn =
        Button("NeuesAnkreuzfeldBtn", QStringLiteral("Neues Ankreuzfeld"), fieldPanel);
    NewRadioBtnBtn =
        Button("NewRadioBtnBtn", QStringLiteral("Neues Ankreuzfeld (nur eine Antwort)"), fieldPanel);
    int r = 0;
    for (QPushButton *b : {NeuesProduktBtn, ProduktLoeschenBtn, ProduktNachObenBtn, ProduktNachUntenBtn,
                           AndereKategorieBtn, NeuesAnkreuzfeldBtn, NewRadioBtnBtn})
        fieldButtons->addWidget(b, r++, 0);
    // The stretch below the last button keeps the column packed at the top.
    fieldButtons->setRowStretch(r, 1);
    fieldRow->addLayout(fieldButtons);
    // An empty document: nothing selected, so the field commands wait.
    for (QPushButton *b : {NeuesProduktBtn, ProduktLoeschenBtn, ProduktNachObenBtn, ProduktNachUntenBtn,
                           AndereKategorieBtn})
        b->setEnabled(false);

    fieldEditorPanel = new QWidget(page);
    fieldEditorPanel->setObjectName(QStringLiteral("Panel1"));
    auto *editor = new QGridLayout(fieldEditorPanel);
    editor->setContentsMargins(8, 4, 8, 4);
    ProdNameEd = new QPlainTextEdit(fieldEditorPanel);
    ProdNameEd->setObjectName(QStringLiteral("ProdNameEd"));
    ProdNameEd->setTabChangesFocus(true);
    TextCheck = new QRadioButton(QStringLiteral("Text"), fieldEditorPanel);
    TextCheck->setObjectName(QStringLiteral("TextCheck"));
    TextCheck->setChecked(true);
    CheckCheck = new QRadioButton(QStringLiteral("Ankreuzfeld"), fieldEditorPanel);
    CheckCheck->setObjectName(QStringLiteral("CheckCheck"));
    RadioCheck = new QRadioButton(QStringLiteral("Ankreuzfeld (nur eine Antwort möglich)"), fieldEditorPanel);
    RadioCheck->setObjectName(QStringLiteral("RadioCheck"));
    // The editor boxes start at 7 and 1 cm, while the defaults tab proposes 6 and 1.25 cm for new
    // fields, the same defaults FieldFromJson uses.
    BreitFeldEd = CmSpin(QStringLiteral("BreitFeldEd"), 7.0, fieldEditorPanel);
    HochFeldEd = CmSpin(QStringLiteral("HochFeldEd"), 1.0, fieldEditorPanel);
    editor->addWidget(Caption(QStringLiteral("Bezeichnung:"), ProdNameEd, fieldEditorPanel), 0, 0, Qt::AlignTop);
    editor->addWidget(ProdNameEd, 0, 1, 3, 1);
    editor->addWidget(TextCheck, 0, 2);
    editor->addWidget(CheckCheck, 1, 2);
    editor->addWidget(RadioCheck, 2, 2);
    editor->addWidget(Caption(QStringLiteral("Breite:"), BreitFeldEd, fieldEditorPanel), 0, 3);
    editor->addWidget(BreitFeldEd, 0, 4);
    editor->addWidget(new QLabel(QStringLiteral("cm"), fieldEditorPanel), 0, 5);
    editor->addWidget(Caption(QStringLiteral("Höhe:"), HochFeldEd, fieldEditorPanel), 1, 3);
    editor->addWidget(HochFeldEd, 1, 4);
    editor->addWidget(new QLabel(QStringLiteral("cm"), fieldEditorPanel), 1, 5);
    editor->setColumnStretch(1, 1);
    ProdNameEd->setPlainText(QString());
    // All editor controls stay disabled until there is a field to edit.
    for (QWidget *w : std::initializer_list<QWidget *>{ProdNameEd, BreitFeldEd, HochFeldEd, TextCheck, CheckCheck,
                                                      RadioCheck})
        w->setEnabled(false);
    return page;
}

void TMainForm::TabSheet1Resize()
{
    QWidget *page = categoryPanel->parentWidget();
    // Example: a page 400 px high gives h = (400 - 84) / 2 = 158, so the categories take 0 to 158,
    // the fields 158 to 316 and the editor 316 to 400.
    const int h = (page->height() - kFieldEditorHeight) / 2;
    categoryPanel->setGeometry(0, 0, page->width(), h);
    fieldPanel->setGeometry(0, h, page->width(), h);
    fieldEditorPanel->setGeometry(0, page->height() - kFieldEditorHeight, page->width(), kFieldEditorHeight);
}

QWidget *TMainForm::CreateVoreinstellungenTab()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    BreitDefEd = CmSpin(QStringLiteral("BreitDefEd"), 6.0, page);
    HochDefEd = CmSpin(QStringLiteral("HochDefEd"), 1.25, page);
    grid->addWidget(new QLabel(QStringLiteral("Neue Formularfelder sollen folgende Breite und Höhe haben:"), page), 0,
                    0, 1, 3);
    grid->addWidget(Caption(QStringLiteral("Breite:"), BreitDefEd, page), 1, 0);
    grid->addWidget(BreitDefEd, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("cm"), page), 1, 2);
    grid->addWidget(Caption(QStringLiteral("Höhe:"), HochDefEd, page), 2, 0);
    grid->addWidget(HochDefEd, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("cm"), page), 2, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
    return page;
}

// Message texts come from the translation table built in FormCreate, so this works only after
// that.
QString TMainForm::GetMessageText(int n) { return translation->GetMessageText(n); }

void TMainForm::FormCreate()
{
    progpath = QCoreApplication::applicationDirPath();
    // progpath always ends in a slash so that file names can be appended directly.
    if (!progpath.endsWith(QLatin1Char('/')))
        progpath += QLatin1Char('/');
    translation = std::make_unique<TTranslation>(dataFolder + kTranslationFileName);
    // Told once the table is whole: putting the report into words looks its
    // texts up in that very table.
    TError damage;
    translation->BuildTranslation(&damage);
    if (damage.Failed())
        QMessageBox::warning(this, QString(), ErrorText(damage, translation.get()), QMessageBox::Ok);
    // The document asks for its untitled name and reports title changes through these callbacks; a
    // title change also refreshes the changed state.
    doc.untitledName = [this] { return GetMessageText(msgUntitledName); };
    doc.titleChanged = [this](const QString &title) {
        setWindowTitle(title);
        DocumentChanged();
    };
    // Both picture edits share one filter built from GetDIBOpenFilter and converted into Qt's
    // filter syntax.
    const QString filter = QtFileFilter(QString::fromLatin1(GetDIBOpenFilter()));
    FilenameEdit1->setFilter(filter);
    FilenameEdit2->setFilter(filter);
    // The two change handlers run once here and again in ShowDocument after every load.
    FilenameEdit2Change();
    FilenameEdit1Change();
    TranslateForm = new TTranslateForm(*translation, this);
    // Options are loaded after the translation form exists, and CheckStartLanguage runs only once
    // they are loaded.
    LoadOptions(options, dataFolder);
    CheckStartLanguage();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TMainForm::FormShow()
{
    // showEvent comes on every show, so infirst limits the setup below to the first one.
    if (infirst)
        return;
    infirst = true;
    translation->RegisterMessages();
    // The language chosen in the options becomes both the active and the recorded language;
    // language 0 needs no component translation.
    translation->language = options.languagesetto;
    options.language = options.languagesetto;
    LoadToolkitTranslation(translation->language);
    if (translation->language != 0)
        TranslateComponents(*translation);
    QApplication::setApplicationDisplayName(translation->TranslateText(QApplication::applicationDisplayName()));
    // maincap is read after the translation, so it holds the translated caption.
    doc.maincap = windowTitle();
    doc.SetUnChanged();
    // The command-line file opens silently: a failure leaves the empty document.
    if (!arguments.isEmpty())
        OpenFileWithName(arguments.first());
    // Timer1 fires one second later, once the window is on screen.
    Timer1->start();
}

void TMainForm::Timer1Timer()
{
    // Stopped at once, so the test-file question comes only once per run.
    Timer1->stop();
    const auto answer = QMessageBox::question(this, GetMessageText(msgOpenTestFileTitle), GetMessageText(msgOpenTestFileQuestion),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        OpenFileWithName(GetMessageText(msgTestFileName));
}

bool TMainForm::OpenFileWithName(const QString &path, TError *error)
{
    // The view refreshes even on failure, since the document may have been emptied or partly
    // loaded.
    const bool ok = ::OpenFileWithName(path, doc, settings, error);
    DocumentReplaced();
    ShowDocument();
    return ok;
}

void TMainForm::ShowDocument()
{
    // Called after every load so that all controls show the new document and settings.
    RefreshSettingControls();
    FilenameEdit2Change();
    FilenameEdit1Change();
    DocumentChanged();
    PaintBox1Paint();
}

bool TMainForm::AskToSave()
{
    // Nothing would be lost, so the caller may go on.
    if (!doc.changed)
        return true;
    const auto answer = QMessageBox::question(this, GetMessageText(msgSaveTitle), GetMessageText(msgSaveChangesQuestion),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                              QMessageBox::Yes);
    // Yes goes on only if saving worked, so a cancelled save dialog stops too; No goes on; Cancel
    // or Escape stops.
    if (answer == QMessageBox::Yes)
        return SaveFile();
    return answer == QMessageBox::No;
}

void TMainForm::Neu1Click()
{
    if (!AskToSave())
        return;
    // Runs only after the user agreed; the view is then rebuilt as after a load, but the settings
    // stay as they were.
    doc.NewAll();
    DocumentReplaced();
    DocumentChanged();
    PaintBox1Paint();
}

void TMainForm::OpenBtnClick()
{
    if (AskToSave())
        OpenFile();
}

bool TMainForm::OpenFile()
{
    // No name is preselected; an empty result means the dialog was cancelled.
    const QString name = AskFileName(this, QStringLiteral("OpenDialog2"), QFileDialog::AcceptOpen, QString());
    if (name.isEmpty())
        return false;
    TError error;
    const bool ok = OpenFileWithName(name, &error);
    // The menu item's text serves as the title of the error box.
    if (!ok)
        ShowError(ffnen1->text(), error);
    return ok;
}

void TMainForm::SaveBtnClick() { SaveFile(); }

bool TMainForm::SaveFile()
{
    // An untitled document asks for a name first; the chosen name is kept even if saving then
    // fails.
    if (doc.afilename.isEmpty()) {
        const QString name = AskFileName(this, QStringLiteral("SaveDialog1"), QFileDialog::AcceptSave, QString());
        if (name.isEmpty())
            return false;
        doc.afilename = name;
    }
    TError error;
    const bool ok = SaveTheFile(doc, settings, &error);
    if (ok)
        DocumentSaved();
    else
        ShowError(GetMessageText(msgSaveTitle), error);
    return ok;
}

void TMainForm::SaveAsBtnClick()
{
    // Unlike SaveFile it always asks, preselecting the current file name, and stores the new name
    // before writing.
    const QString name =
        AskFileName(this, QStringLiteral("SaveDialog1"), QFileDialog::AcceptSave, doc.afilename);
    if (name.isEmpty())
        return;
    doc.afilename = name;
    TError error;
    if (SaveTheFile(doc, settings, &error))
        DocumentSaved();
    else
        ShowError(GetMessageText(msgSaveTitle), error);
}

void TMainForm::EndeBtnClick() { close(); }

void TMainForm::Beenden1Click() { close(); }

void TMainForm::ber1Click() { AboutBox->exec(); }

void TMainForm::closeEvent(QCloseEvent *event)
{
    // A refused save, or Cancel, keeps the window open; options are saved only when closing goes
    // ahead.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

bool TMainForm::FormCloseQuery() { return AskToSave(); }

void TMainForm::FormClose() { SaveOptions(options, dataFolder); }

void TMainForm::ShowError(const QString &title, const TError &error)
{
    // ErrorText puts the error into words with the current translation table.
    QMessageBox::critical(this, title, ErrorText(error, translation.get()), QMessageBox::Ok);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // categoryPanel is tested first because the filter sees events of every widget, including any
    // before the Felder page is built; returning false lets the page handle its resize as well.
    if (event->type() == QEvent::Resize && categoryPanel && watched == categoryPanel->parentWidget()) {
        TabSheet1Resize();
        return false;
    }
    // Wheel handling applies only while the preview tab, index 2, is shown.
    if (event->type() != QEvent::Wheel || PageControl1->currentIndex() != 2)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Only widgets of this window count, so dialogs and other windows keep their own wheel.
    if (!widget || widget->window() != this)
        return false;
    // On the preview the wheel moves the page whatever lies under the mouse,
    // the zoom and page boxes included.
    wheelRest += static_cast<QWheelEvent *>(event)->angleDelta().y();
    // Deltas add up until a full 120-unit step: 40, 40 and 50 give one FormMouseWheelUp and leave
    // 10 for the next turn.
    for (; wheelRest <= -120; wheelRest += 120)
        FormMouseWheelDown();
    for (; wheelRest >= 120; wheelRest -= 120)
        FormMouseWheelUp();
    // The event is consumed even when it is less than a full step, so the widget under the mouse
    // never scrolls on its own.
    return true;
}
