/*
 * Little-endian primitives of the program's files. Every reader goes through ReadBytes, which
 * refuses a count larger than BytesLeft before the device is read, so a damaged count fails with
 * EInOutError instead of a huge allocation. Writers encode into a byte array with the Put
 * functions and hand it to WriteBytes in one write. CatchInOut is where these exceptions become a
 * TError.
 */
#include "core/binio.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>
#include <new>

namespace {

[[noreturn]] void ShortRead() { throw EInOutError(Tx("Die Datei endet vorzeitig")); }

// Checks that count times unitBytes still fits in the file, so ReadStringA (unit 1) and
// ReadStringW (unit 2) can size their buffers from it. The product is taken in qint64, so
// 2,147,483,647 code units gives 4,294,967,294 bytes without overflow.
int32_t ReadCount(QIODevice &file, qint64 unitBytes)
{
    const int32_t n = ReadInt32(file);
    if (n < 0)
        throw EInOutError(Tx("Negative Textlänge %1", {QString::number(n)}));
    if (static_cast<qint64>(n) * unitBytes > BytesLeft(file))
        ShortRead();
    return n;
}

} // namespace

// A sequential device has no known total size, so only what it has ready counts. For a file it is
// the size less the position: 100 bytes at position 96 leaves 4.
qint64 BytesLeft(QIODevice &file)
{
    if (file.isSequential())
        return file.bytesAvailable();
    return file.size() - file.pos();
}

void ReadBytes(QIODevice &file, void *data, qint64 n)
{
    if (n < 0)
        throw EInOutError(Tx("Negative Länge %1", {QString::number(n)}));
    if (n == 0)
        return;
    // Checking the bytes left first makes a short file fail before anything is read; a read that
    // still returns fewer than n bytes fails the same way.
    if (n > BytesLeft(file) || file.read(static_cast<char *>(data), n) != n)
        ShortRead();
}

uint8_t ReadByte(QIODevice &file)
{
    uint8_t b;
    ReadBytes(file, &b, 1);
    return b;
}

int32_t ReadInt32(QIODevice &file)
{
    uchar bytes[4];
    ReadBytes(file, bytes, 4);
    return qFromLittleEndian<qint32>(bytes);
}

double ReadDouble(QIODevice &file)
{
    uchar bytes[8];
    ReadBytes(file, bytes, 8);
    const quint64 bits = qFromLittleEndian<quint64>(bytes);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

QString ReadWide(QIODevice &file, int32_t n)
{
    if (n < 0)
        throw EInOutError(Tx("Negative Textlänge %1", {QString::number(n)}));
    // Checked again here since ReadWide is also called with a count that did not come through
    // ReadCount.
    if (static_cast<qint64>(n) * 2 > BytesLeft(file))
        ShortRead();
    QByteArray raw(static_cast<qsizetype>(n) * 2, Qt::Uninitialized);
    ReadBytes(file, raw.data(), raw.size());
    QString s(n, Qt::Uninitialized);
    for (int32_t i = 0; i < n; ++i)
        s[i] = QChar(qFromLittleEndian<quint16>(raw.constData() + 2 * i));
    return s;
}

QByteArray ReadStringA(QIODevice &file)
{
    const int32_t n = ReadCount(file, 1);
    QByteArray s(n, Qt::Uninitialized);
    ReadBytes(file, s.data(), n);
    return s;
}

QString ReadStringW(QIODevice &file) { return ReadWide(file, ReadCount(file, 2)); }

void PutByte(QByteArray &out, uint8_t value) { out.append(static_cast<char>(value)); }

void PutInt32(QByteArray &out, int32_t value)
{
    uchar bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    out.append(reinterpret_cast<const char *>(bytes), 4);
}

void PutDouble(QByteArray &out, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    uchar bytes[8];
    qToLittleEndian<quint64>(bits, bytes);
    out.append(reinterpret_cast<const char *>(bytes), 8);
}

// Grows the array once and writes each UTF-16 code unit at offset at + 2i, so a surrogate pair
// takes two units, as the count from PutStringW says.
void PutWide(QByteArray &out, const QString &s)
{
    const qsizetype at = out.size();
    out.resize(at + s.size() * 2);
    for (qsizetype i = 0; i < s.size(); ++i)
        qToLittleEndian<quint16>(s[i].unicode(), out.data() + at + 2 * i);
}

void PutStringA(QByteArray &out, const QByteArray &s)
{
    PutInt32(out, static_cast<int32_t>(s.size()));
    out.append(s);
}

void PutStringW(QByteArray &out, const QString &s)
{
    PutInt32(out, static_cast<int32_t>(s.size()));
    PutWide(out, s);
}

void WriteBytes(QIODevice &file, const void *data, qint64 n)
{
    if (n > 0 && file.write(static_cast<const char *>(data), n) != n)
        throw EInOutError(Tx("Schreiben fehlgeschlagen: %1", {file.errorString()}));
}

void WriteInt32(QIODevice &file, int32_t value)
{
    QByteArray bytes;
    PutInt32(bytes, value);
    WriteBytes(file, bytes.constData(), bytes.size());
}

void WriteStringA(QIODevice &file, const QByteArray &s)
{
    QByteArray bytes;
    PutStringA(bytes, s);
    WriteBytes(file, bytes.constData(), bytes.size());
}

void WriteStringW(QIODevice &file, const QString &s)
{
    QByteArray bytes;
    PutStringW(bytes, s);
    WriteBytes(file, bytes.constData(), bytes.size());
}

// A failed allocation gives a reason with no place; other exceptions pass through. *error is
// written only on failure, and may be null.
bool CatchInOut(const std::function<void()> &work, TError *error)
{
    TError failure;
    try {
        work();
        return true;
    } catch (const EInOutError &e) {
        failure.reason = e.reason();
        failure.where = e.where();
    } catch (const std::bad_alloc &) {
        failure.reason = Tx("Nicht genug Arbeitsspeicher");
    }
    if (error)
        *error = std::move(failure);
    return false;
}
