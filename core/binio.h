#pragma once
// The binary primitives of the program's own files (project file,
// translate.dat, options.dat): little-endian int32 and double, one-byte
// booleans, 8-bit texts (int32 byte count + bytes) and UTF-16 texts (int32
// count of code units + UTF-16LE). Every reader and writer uses these.

#include "core/error.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

class QIODevice;

// The input/output error of the primitives: a short read, a negative or
// impossible count, or a failed write. Callers turn it into a TError
// (CatchInOut).
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(TText reason, QList<TText> where = {})
        : std::runtime_error("input/output error"), reason_(std::move(reason)), where_(std::move(where))
    {
    }
    const TText &reason() const { return reason_; }
    // Where in the file, outermost first, when the reader knows it.
    const QList<TText> &where() const { return where_; }

private:
    TText reason_;
    QList<TText> where_;
};

// Bytes the device can still supply; the upper bound for any count read.
qint64 BytesLeft(QIODevice &file);

// Readers: each checks its count against the bytes left before allocating
// and raises EInOutError when the file cannot supply them.
void ReadBytes(QIODevice &file, void *data, qint64 n);
uint8_t ReadByte(QIODevice &file);
int32_t ReadInt32(QIODevice &file);
double ReadDouble(QIODevice &file);
QString ReadWide(QIODevice &file, int32_t n); // n code units, no count before them
QByteArray ReadStringA(QIODevice &file);
QString ReadStringW(QIODevice &file);

// Encoders appending to a byte array, for writers that collect their bytes.
void PutByte(QByteArray &out, uint8_t value);
void PutInt32(QByteArray &out, int32_t value);
void PutDouble(QByteArray &out, double value);
void PutWide(QByteArray &out, const QString &s); // code units, no count
void PutStringA(QByteArray &out, const QByteArray &s);
void PutStringW(QByteArray &out, const QString &s);

// Writers: the same encodings straight to a device; EInOutError on failure.
void WriteBytes(QIODevice &file, const void *data, qint64 n);
void WriteInt32(QIODevice &file, int32_t value);
void WriteStringA(QIODevice &file, const QByteArray &s);
void WriteStringW(QIODevice &file, const QString &s);

// The public end of a reader or writer built on the primitives: runs `work`
// and turns an EInOutError or a failed allocation it raises into *error
// (reason and place; the caller names the file). True when work finished.
bool CatchInOut(const std::function<void()> &work, TError *error);
