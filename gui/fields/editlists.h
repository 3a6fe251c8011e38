#pragma once
// Helpers of the two lists of "Felder" shared by the commands.

#include <QString>

class QTreeWidget;

// The row caption of a field: line breaks become spaces, so a label of
// several lines stays one row.
QString RowCaption(const QString &name);

// A field label as the name box gives it, with every line break stored the
// way the form keeps them (CR LF).
QString StoredName(const QString &boxText);
