#include "core/safefile.h"

#include <QSaveFile>

namespace {

bool Fail(const QString &path, TText reason, TError *error)
{
    if (error)
        *error = FileError(path, std::move(reason));
    return false;
}

} // namespace

bool WriteFileSafely(const QString &path, const TFileWriter &write, TError *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(path, Tx("Die Datei kann nicht geschrieben werden: %1", {file.errorString()}), error);
    TError failure;
    if (!write(file, &failure)) {
        file.cancelWriting();
        failure.file = path;
        if (error)
            *error = std::move(failure);
        return false;
    }
    // commit() would flush the rest itself but, on a full disk, report the
    // short write as success: flush and check first.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Fail(path, Tx("Die Datei kann nicht geschrieben werden: %1", {reason}), error);
    }
    if (!file.commit())
        return Fail(path, Tx("Die Datei kann nicht geschrieben werden: %1", {file.errorString()}), error);
    return true;
}
