/*
 * Checks how CStringTokenizer cuts a byte string at a separator: the list of fields, one field by
 * index, a count, the split into head and rest, and the place of a separator. The table test holds
 * the first three against the same row, so their answers must fit together, while the two plain
 * tests cover splitting and searching.
 */
#include "document/StringTokenizer.h"

#include <gtest/gtest.h>

namespace {

struct TokenCase
{
    const char* name;
    const char* text;
    QList<QByteArray> fields;
    int count;
};

class TokenizerTable : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(TokenizerTable, FieldsAndCount)
{
    const TokenCase& row = GetParam();
    const CStringTokenizer tokenizer(row.text);
    EXPECT_EQ(tokenizer.GetTokens(','), row.fields);
    for (int i = 0; i < row.fields.size(); ++i)
        EXPECT_EQ(tokenizer.GetToken(static_cast<qint16>(i), ','), row.fields[i]) << i;
    // The index one past the last field gives an empty array; for EmptyText that is already index
    // 0.
    EXPECT_EQ(tokenizer.GetToken(static_cast<qint16>(row.fields.size()), ','), QByteArray());
    // The count can differ from the number of fields: ",a,,b," has separators at 0, 2, 3 and 5,
    // and the three after place 0 plus one make 4, against three fields.
    EXPECT_EQ(tokenizer.CountTokens(','), row.count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenizerTable,
    ::testing::Values(
        // Runs of separators act as one; a trailing one gives an empty last
        // field, while CountTokens counts every separator after the first place.
        TokenCase {"RunsAndTrailingSeparator", ",a,,b,", {"a", "b", ""}, 4},
        TokenCase {"PlainFields", "1001,200,300", {"1001", "200", "300"}, 3},
        TokenCase {"NoSeparator", "abc", {"abc"}, 1},
        TokenCase {"EmptyText", "", {}, 1},
        TokenCase {"OnlySeparators", ",,,", {""}, 3},
        TokenCase {"SpacesKept", " a , b", {" a ", " b"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringTokenizer, SplitFirstHeadAndTail)
{
    QByteArray head = "x";
    QByteArray tail = "y";
    EXPECT_FALSE(CStringTokenizer("").SplitFirst(head, tail, ','));
    ASSERT_TRUE(CStringTokenizer("abc").SplitFirst(head, tail, ','));
    EXPECT_EQ(head, "abc");
    EXPECT_EQ(tail, "");
    ASSERT_TRUE(CStringTokenizer(",,a,b").SplitFirst(head, tail, ','));
    EXPECT_EQ(head, "a");
    // The separator that ended the head stays at the front of the tail.
    EXPECT_EQ(tail, ",b");
}

TEST(StringTokenizer, Find)
{
    EXPECT_EQ(CStringTokenizer::Find("ab,c", ','), 2);
    EXPECT_EQ(CStringTokenizer::Find("abc", ','), -1);
    EXPECT_EQ(CStringTokenizer::Find("", ','), -1);
}

}
