#include "core/safefile.h"

#include "core/binio.h"

#include <QSaveFile>

namespace {

bool Fail(const QString &path, TText reason, TError *error)
{
    if (error)
        *error = FileError(path, std::move(reason));
    return false;
}

} // namespace

bool WriteFileSafely(const QString &path, const std::function<void(QIODevice &)> &write, TError *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(path, Tx("Die Datei kann nicht geschrieben werden: %1", {file.errorString()}), error);
    try {
        write(file);
    } catch (const EInOutError &e) {
        file.cancelWriting();
        return Fail(path, e.reason(), error);
    } catch (const std::bad_alloc &) {
        file.cancelWriting();
        return Fail(path, Tx("Nicht genug Arbeitsspeicher"), error);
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
