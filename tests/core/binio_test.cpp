// The binary primitives of the program's files: layouts, round trips and
// the input/output error on every kind of short or impossible input.

#include "core/binio.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Each int is cut to its low byte, so values such as 0xFF and 0xA5 give single bytes.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

QBuffer *openBuffer(QByteArray *data, QIODevice::OpenMode mode)
{
    // The caller owns the buffer, and data must outlive it.
    auto *buffer = new QBuffer(data);
    buffer->open(mode);
    return buffer;
}

} // namespace

TEST(StringPrimitives, WriteStringWLayoutAndReadBack)
{
    QByteArray data;
    std::unique_ptr<QBuffer> out(openBuffer(&data, QIODevice::WriteOnly));
    WriteStringW(*out, "abc");
    WriteStringW(*out, "");
    // A wide string is a four-byte little-endian count of UTF-16 units, followed by two
    // little-endian bytes per unit. The empty string is a count of 0 and nothing more.
    EXPECT_EQ(data, bytesOf({3, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63, 0, 0, 0, 0, 0}));
    std::unique_ptr<QBuffer> in(openBuffer(&data, QIODevice::ReadOnly));
    EXPECT_EQ(ReadStringW(*in), "abc");
    EXPECT_EQ(ReadStringW(*in), "");
    // The two reads together consumed exactly the bytes written.
    EXPECT_EQ(BytesLeft(*in), 0);
}

TEST(StringPrimitives, WriteStringAKeepsBytesAndReadsBack)
{
    QByteArray data;
    std::unique_ptr<QBuffer> out(openBuffer(&data, QIODevice::WriteOnly));
    WriteStringA(*out, QByteArray("Gr\xF6\xDF"
                                  "e"));
    // A narrow string keeps its bytes as they are, behind a count of bytes: 0xF6 and 0xDF pass
    // without any code page conversion.
    EXPECT_EQ(data, bytesOf({5, 0, 0, 0, 0x47, 0x72, 0xF6, 0xDF, 0x65}));
    std::unique_ptr<QBuffer> in(openBuffer(&data, QIODevice::ReadOnly));
    EXPECT_EQ(ReadStringA(*in), QByteArray("Gr\xF6\xDF"
                                           "e"));
}

// One malformed input. what names the case and its test, and wide chooses ReadStringW over
// ReadStringA.
struct BadString {
    const char *what;
    QByteArray bytes;
    bool wide;
};

class StringPrimitivesBadInput : public ::testing::TestWithParam<BadString> {};

TEST_P(StringPrimitivesBadInput, RaisesTheInputOutputError)
{
    QByteArray data = GetParam().bytes;
    std::unique_ptr<QBuffer> in(openBuffer(&data, QIODevice::ReadOnly));
    if (GetParam().wide)
        EXPECT_THROW(ReadStringW(*in), EInOutError);
    else
        EXPECT_THROW(ReadStringA(*in), EInOutError);
}

// Each count is negative or claims more than the data holds. For example, a 0x7FFFFFFF count with
// one byte behind it must raise the error instead of being read, and a wide count of 2 needs four
// bytes but gets three.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringPrimitivesBadInput,
    ::testing::Values(BadString{"count 5, only 3 bytes", bytesOf({5, 0, 0, 0, 'a', 'b', 'c'}), false},
                      BadString{"negative count", bytesOf({0xFF, 0xFF, 0xFF, 0xFF}), false},
                      BadString{"count cut short", bytesOf({1, 0}), false},
                      BadString{"2 GiB claimed", bytesOf({0xFF, 0xFF, 0xFF, 0x7F, 'x'}), false},
                      BadString{"wide: odd byte missing", bytesOf({2, 0, 0, 0, 'a', 0, 'b'}), true},
                      BadString{"wide: negative", bytesOf({0, 0, 0, 0x80}), true},
                      BadString{"wide: 2 GiB claimed", bytesOf({0xFF, 0xFF, 0xFF, 0x7F, 'x', 0}), true}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // what is dropped.
        std::string name;
        for (const char *p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

TEST(StringPrimitives, FailedWriteRaises)
{
    QByteArray data;
    QBuffer readOnly(&data);
    // A buffer opened read-only refuses writes, and the writer turns that refusal into the error.
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_THROW(WriteStringW(readOnly, "abc"), EInOutError);
}

TEST(NumberPrimitives, DoublesKeepEveryBitAndEncodersMatchTheWriters)
{
    // The read-back check compares bits with memcmp, because == would not tell -0.0 from 0.0 and
    // never holds for NaN. These bits form a NaN with a payload that must come back unchanged.
    quint64 payloadBits = 0x7FF800000000BEEFull;
    double payload;
    std::memcpy(&payload, &payloadBits, sizeof payload);
    const double values[] = {
        0.0,    -0.0, 1.25, -6.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(),
        payload};
    QByteArray data;
    for (double v : values)
        PutDouble(data, v);
    PutByte(data, 0xA5);
    PutInt32(data, -2);
    // The second value, -0.0, fills bytes 8 to 15. They are little-endian, so only the last byte
    // carries the sign bit.
    EXPECT_EQ(data.mid(8, 8), bytesOf({0, 0, 0, 0, 0, 0, 0, 0x80})); // -0: only the sign bit
    // -2 is written as four little-endian two's complement bytes.
    EXPECT_EQ(data.right(4), bytesOf({0xFE, 0xFF, 0xFF, 0xFF}));

    std::unique_ptr<QBuffer> in(openBuffer(&data, QIODevice::ReadOnly));
    for (double v : values) {
        const double back = ReadDouble(*in);
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << v;
    }
    EXPECT_EQ(ReadByte(*in), 0xA5);
    EXPECT_EQ(ReadInt32(*in), -2);
    // Everything written has been read, so one more byte raises.
    EXPECT_THROW(ReadByte(*in), EInOutError);

    // The device writers are the encoders written out.
    QByteArray put, written;
    // The Put functions append to a QByteArray the same bytes that the Write functions send to a
    // device.
    PutStringW(put, QStringLiteral("Größe"));
    PutStringA(put, QByteArray("\x80x"));
    std::unique_ptr<QBuffer> out(openBuffer(&written, QIODevice::WriteOnly));
    WriteStringW(*out, QStringLiteral("Größe"));
    WriteStringA(*out, QByteArray("\x80x"));
    EXPECT_EQ(put, written);
}

TEST(NumberPrimitives, ShortReadsNameTheirReason)
{
    QByteArray data = bytesOf({1, 2, 3});
    std::unique_ptr<QBuffer> in(openBuffer(&data, QIODevice::ReadOnly));
    try {
        ReadDouble(*in);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError &e) {
        // The reason's text says that the file ends early.
        EXPECT_EQ(e.reason().source, QStringLiteral("Die Datei endet vorzeitig"));
    }
    // Nothing was consumed by the refused read.
    EXPECT_EQ(BytesLeft(*in), 3);
}
