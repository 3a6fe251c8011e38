#include "gui/main/formsession.h"

#include "core/appfiles.h"
#include "language/errortext.h"
#include "language/transtable.h"

#include <QSignalBlocker>
#include <QUndoStack>

TFormSession::TFormSession(const QString &dataFolder, QObject *parent)
    : QObject(parent), dataFolder(dataFolder),
      translation(std::make_unique<TTranslation>(dataFolder + kTranslationFileName)), undo(new QUndoStack(this))
{
    undo->setObjectName(QStringLiteral("UndoStack"));
    connect(undo, &QUndoStack::cleanChanged, this, &TFormSession::SyncChangedMark);
    connect(undo, &QUndoStack::indexChanged, this, &TFormSession::SyncChangedMark);
}

// The steps of the history may hold records of the document: they go first,
// without marking a document that is going away.
TFormSession::~TFormSession()
{
    disconnect(undo, nullptr, this, nullptr);
    delete undo;
}

QString TFormSession::Message(TMessageId n) const { return translation->GetMessageText(n); }

QString TFormSession::Text(const TText &text) const { return TextOf(text, translation.get()); }

QString TFormSession::Describe(const TError &error) const { return ErrorText(error, translation.get()); }

void TFormSession::SetNewFieldSize(double width, double height)
{
    newFieldWidth = width;
    newFieldHeight = height;
}

void TFormSession::AnnounceReplaced()
{
    {
        // The history of the document before is gone; so is its mark.
        const QSignalBlocker quiet(undo);
        undo->clear();
        if (doc.changed)
            undo->resetClean();
    }
    emit documentReplaced();
    emit documentChanged();
}

void TFormSession::DocumentSaved()
{
    undo->setClean();
    doc.SetUnChanged();
}

void TFormSession::SyncChangedMark()
{
    if (undo->isClean() == !doc.changed)
        return;
    if (undo->isClean())
        doc.SetUnChanged();
    else
        doc.SetChanged();
}
