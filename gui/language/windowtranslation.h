#pragma once
// The start-up walk that passes every text of every window once through the
// translation table.

#include <QLocale>

class QObject;
class TTranslation;

// Translates the texts of every object below `root` by its kind, breadth
// first, each owner's children from the last created to the first; the
// root's own title too when it is a window. Without a root the walk starts
// from the application's windows, latest created first. New texts become
// rows in walk order and translate.dat is written once at the end.
void TranslateComponents(TTranslation &translation, QObject *root = nullptr);

// The toolkit's own texts (the Yes and No of a question box, the file
// dialog) in the interface language `language` (0 German, 1 English,
// 2 French, 3 Dutch), from the translations installed with Qt. Other
// languages, and a language whose file is missing, keep the toolkit's
// English.
void LoadToolkitTranslation(int language);
// The locale of interface language `language` (0 German … 3 Dutch): how
// numbers are written and typed ("7,00" or "7.00").
QLocale InterfaceLocale(int language);
