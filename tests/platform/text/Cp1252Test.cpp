/*
 * Checks that decodeCp1252 and encodeCp1252 undo each other for single bytes and for the whole
 * byte range, and that encoding replaces what the code page lacks.
 */
#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

using tw::text::decodeCp1252;
using tw::text::encodeCp1252;

TEST(Cp1252, HighControlRangeMapsToTypographicCharacters)
{
    struct Row { unsigned char byte; char16_t unicode; };
    const Row rows[] = {
        {0x80, u'\u20AC'}, // euro sign
        {0x92, u'\u2019'}, // right single quote
        {0x9F, u'\u0178'}, // Y with diaeresis
        {0xE9, u'\u00E9'}, // Latin-1 range is unchanged
        {0x41, u'A'},
        {0x81, u'\u0081'}, // undefined byte survives as its C1 control
    };
    for (const Row& row : rows) {
        const char byte = static_cast<char>(row.byte);
        const QString text = decodeCp1252(QByteArrayView(&byte, 1));
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text.at(0).unicode(), row.unicode) << int(row.byte);
        EXPECT_EQ(encodeCp1252(text), QByteArray(1, byte)) << int(row.byte);
    }
}

// Passes only if decoding gives each of the 256 bytes a character of its own; two bytes sharing
// one would come back as the same byte.
TEST(Cp1252, EveryByteSurvivesTheRoundTrip)
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(static_cast<char>(byte));
    EXPECT_EQ(encodeCp1252(decodeCp1252(all)), all);
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // The one character outside the code page gives one question mark, and its neighbours keep
    // their places.
    EXPECT_EQ(encodeCp1252(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
}
