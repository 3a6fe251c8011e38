#pragma once
// What the tabs of the main window work on together: the document, its
// layout settings, the two page pictures, the language options, the
// translation table and the undo history. The tabs never call each other;
// each refreshes itself from the signals here.

#include "core/document.h"
#include "core/error.h"
#include "core/optionsfile.h"
#include "core/settings.h"
#include "language/messages.h"
#include "layout/pagepictures.h"

#include <QObject>

#include <memory>

class QUndoStack;
class TTranslation;

class TFormSession : public QObject {
    Q_OBJECT
public:
    // `dataFolder`: where options.dat and translate.dat are kept, ending in '/'.
    explicit TFormSession(const QString &dataFolder, QObject *parent = nullptr);
    ~TFormSession() override;

    TFormDocument &Doc() { return doc; }
    const TFormDocument &Doc() const { return doc; }
    TLayoutSettings &Settings() { return settings; }
    const TLayoutSettings &Settings() const { return settings; }
    TPagePictures &Pictures() { return pictures; }
    const TPagePictures &Pictures() const { return pictures; }
    TLanguageOptions &Options() { return options; }
    TTranslation &Translation() { return *translation; }
    QUndoStack &UndoStack() { return *undo; }
    const QString &DataFolder() const { return dataFolder; }

    // Message N in the interface language.
    QString Message(TMessageId n) const;
    // A German text of the program in the interface language, filled in.
    QString Text(const TText &text) const;
    // An engine error in words of the interface language.
    QString Describe(const TError &error) const;

    // The size of fields made by "Neues Feld" and its siblings, in cm.
    double NewFieldWidth() const { return newFieldWidth; }
    double NewFieldHeight() const { return newFieldHeight; }
    void SetNewFieldSize(double width, double height);

    // New or Open put another document in place: its undo history starts
    // again (the changed mark stays as the document has it), then
    // documentReplaced and documentChanged.
    void AnnounceReplaced();
    // Open also brought the settings of the file: settingsReplaced.
    void AnnounceSettingsReplaced() { emit settingsReplaced(); }
    // A change the layout depends on.
    void AnnounceChanged() { emit documentChanged(); }
    // Asks for field `field` of category `kat` (or the category alone, for
    // -1) to be shown in the lists: fieldRequested.
    void RequestField(int kat, int field) { emit fieldRequested(kat, field); }
    // The document was saved: undoing from here on marks it changed.
    void DocumentSaved();
    // The document's changed mark follows the undo history: clean is unchanged.
    void SyncChangedMark();

signals:
    // Another document: the lists show it.
    void documentReplaced();
    // Another settings record: the controls show it, the pictures are loaded again.
    void settingsReplaced();
    // The pages drawn from the document are out of date.
    void documentChanged();
    // A field (or a category, field -1) is to be shown where it is edited.
    void fieldRequested(int kat, int field);

private:
    QString dataFolder;
    TFormDocument doc;
    TLayoutSettings settings;
    TPagePictures pictures;
    TLanguageOptions options;
    std::unique_ptr<TTranslation> translation;
    QUndoStack *undo;
    double newFieldWidth = 6.0, newFieldHeight = 1.25;
};
