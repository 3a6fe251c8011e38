/*
 * The line edit holds the name, and its textChanged is forwarded, so a name typed or set by the
 * browse button reaches listeners the same way. QtFileFilter turns pipe-separated name and pattern
 * pairs into Qt's form.
 */
#include "gui/widgets/filenameedit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

TFilenameEdit::TFilenameEdit(QWidget *parent)
    : QWidget(parent), edit(new QLineEdit(this)), browse(new QToolButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(edit, 1);
    row->addWidget(browse);
    browse->setText(QStringLiteral("..."));
    browse->setAccessibleName(QStringLiteral("Durchsuchen"));
    browse->setToolTip(QStringLiteral("Durchsuchen"));
    // Focus given to this widget, by Tab or by a buddy label, lands in the line edit.
    setFocusProxy(edit);
    connect(edit, &QLineEdit::textChanged, this, &TFilenameEdit::textChanged);
    connect(browse, &QToolButton::clicked, this, &TFilenameEdit::Browse);
}

QString TFilenameEdit::text() const { return edit->text(); }

void TFilenameEdit::setText(const QString &text) { edit->setText(text); }

void TFilenameEdit::Browse()
{
    // The dialog opens in the folder of the current name; with no name it gets an empty start
    // folder.
    const QString start = text().isEmpty() ? QString() : QFileInfo(text()).absolutePath();
    const QString name = QFileDialog::getOpenFileName(this, QString(), start, filter_);
    // A cancelled dialog returns an empty name, which leaves the box as it was.
    if (!name.isEmpty())
        setText(name);
}

QString QtFileFilter(const QString &windowsFilter)
{
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Name at i, patterns at i+1; an odd last part has no patterns and is dropped. "Bilder
    // (*.png)|*.png;*.gif" gives "Bilder (*.png *.gif)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file on Windows; here it would miss names without a dot.
        if (patterns == QLatin1String("*.*"))
            patterns = QStringLiteral("*");
        QString name = parts[i];
        // A name that already lists its patterns keeps only the words.
        const int paren = name.indexOf(QLatin1Char('('));
        // A name that starts with "(" has paren 0 and is kept whole.
        if (paren > 0)
            name = name.left(paren).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}
