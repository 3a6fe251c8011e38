/*
 * Holds the German message catalogue in a fixed array. Lookup scans it linearly by number. The
 * length comes from the array's size, so an added row is counted without a further change.
 */
#include "language/messages.h"

namespace {

const TMessage kMessages[] = {
    {msgRestartProgram, u"Bitte schließen Sie das Program und starten Sie es neu."},
    {msgTranslateTitle, u"Übersetzen"},
    {msgDeleteCategoryQuestion,
     u"Wollen Sie die folgende Kategorie und alle enthaltenden Formularfelder wirklich endgültig löschen: "},
    {msgDeleteCategoryTitle, u"Kategorie löschen"},
    {msgSaveChangesQuestion, u"Die Datei wurde noch nicht gespeichert. Wollen Sie jetzt speichern?"},
    {msgSaveTitle, u"Speichern"},
    {msgNewProductName, u"Neues Produkt"},
    {msgPrintFormTitle, u"Formular drucken"},
    {msgUntitledName, u"unbenannt"},
    {msgOpenTestFileQuestion, u"Wollen Sie die Test Projektdatei öffnen lassen?"},
    {msgOpenTestFileTitle, u"Testdatei öffnen?"},
    {msgSearchTitle, u"Suchen"},
    {msgSearchAgainQuestion, u"Nochmal suchen?"},
    {msgDeleteRowQuestion, u"Wollen Sie diese Zeile löschen?"},
    {msgTestFileName, u"test.fdx"},
};

} // namespace

const TMessage *Messages() { return kMessages; }

// The byte size of the array divided by one element's size gives the row count.
int MessageCount() { return static_cast<int>(sizeof kMessages / sizeof kMessages[0]); }

const char16_t *MessageText(int32_t n)
{
    // Linear scan; the first row with the number wins.
    for (const TMessage &m : kMessages) {
        if (m.number == n)
            return m.text;
    }
    // An unknown number, such as 4, gives nullptr.
    return nullptr;
}
