// Windows-1252 over all 256 bytes, checked against the C library's own
// conversion table.

#include "core/codepage.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace {

// The character of one byte as glibc's CP1252 converter gives it; 0 for the
// five bytes it has no character for.
char16_t LibcCharacter(unsigned char byte)
{
    iconv_t cd = iconv_open("UTF-16LE", "CP1252");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0xFFFF;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char *inp = in;
    char *outp = reinterpret_cast<char *>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return 0;
    return static_cast<char16_t>(out[0] | out[1] << 8);
}

} // namespace

TEST(Windows1252, EveryByteIsItsCharacterAndBack)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    const QString text = FromAnsi(all);
    ASSERT_EQ(text.size(), 256);
    for (int b = 0; b < 256; ++b) {
        const char16_t expected = LibcCharacter(static_cast<unsigned char>(b));
        ASSERT_NE(expected, 0xFFFF) << "the C library has no CP1252 converter";
        // Bytes without a character keep their number as a C1 control, so
        // that reading and writing a text never changes its bytes.
        EXPECT_EQ(text.at(b).unicode(), expected ? expected : char16_t(b)) << "byte " << b;
    }
    EXPECT_EQ(ToAnsi(text), all);
}

TEST(Windows1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(FromAnsi(QByteArray("\x80", 1)), QStringLiteral("€"));
    EXPECT_EQ(ToAnsi(QStringLiteral("€")), QByteArray("\x80", 1));
    EXPECT_EQ(ToAnsi(QStringLiteral("Größe Ω ✓")), QByteArray("Gr\xF6\xDF"
                                                              "e ? ?"));
    // A character of the same low byte as one in the page is not mistaken for it.
    EXPECT_EQ(ToAnsi(QString(QChar(0x01AC))), QByteArray("?"));
}
