/*
 * Runs one table of texts through ReadLongFieldNumber and checks both results of each call: the
 * fault returned and the number written to the output argument. Each table row becomes a test of
 * its own, so one wrong reading does not hide the others. The same row supplies the input, the
 * expected outcome, the message shown on failure and part of the test's name.
 */
#include "platform/odbc/LongFieldNumber.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using tw::odbc::NumberFault;

// For a row with a fault, value is only a filler: the test then expects the output to keep its
// starting number, not to become the 0 written in the table.
struct NumberCase
{
    // Points at a string literal, which outlives the tests. It must end in a null character, as
    // both the conversion to QString and the naming loop run up to it.
    const char* text;
    NumberFault fault;
    qint32 value;
};

class LongFieldNumbers : public ::testing::TestWithParam<NumberCase>
{
};

// What the drivers give for integer, floating-point, decimal and text
// columns: the number a long field takes, or why there is none. A value
// stays untouched where there is a fault.
TEST_P(LongFieldNumbers, AreReadAsTheColumnHoldsThem)
{
    const NumberCase& row = GetParam();
    // A starting number that no row expects as its result, so a reading that reports success
    // without writing anything fails the test. A new row must not expect -7, or that check is lost
    // for it.
    qint32 value = -7;
    // One row spells its text as escaped UTF-8 bytes, hence fromUtf8.
    EXPECT_EQ(tw::odbc::ReadLongFieldNumber(QString::fromUtf8(row.text), value), row.fault) << row.text;
    // With "1480.5" the output must be 1481; with "2147483647.5" it must still be -7.
    EXPECT_EQ(value, row.fault == NumberFault::None ? row.value : -7) << row.text;
}

// The rows at the upper limit fix the order of rounding and range check: 2147483647.4 rounds to
// 2147483647 and fits, while 2147483647.5 rounds to 2147483648 and does not. The lowest value is
// written as -2147483647 - 1 because 2147483648 is no int literal.
INSTANTIATE_TEST_SUITE_P(
    Texts, LongFieldNumbers,
    ::testing::Values(NumberCase {"1480", NumberFault::None, 1480}, NumberCase {"1480.0", NumberFault::None, 1480},
                      NumberCase {"1480.00000", NumberFault::None, 1480},
                      // A fraction goes to the nearest whole, a half away from zero.
                      NumberCase {"1480.5", NumberFault::None, 1481}, NumberCase {"1480.49", NumberFault::None, 1480},
                      NumberCase {"-1480.5", NumberFault::None, -1481}, NumberCase {"0.4", NumberFault::None, 0},
                      NumberCase {"-0.0", NumberFault::None, 0}, NumberCase {"1.48e3", NumberFault::None, 1480},
                      // Too near zero for a double is as near zero as 1e-300.
                      NumberCase {"1e-300", NumberFault::None, 0}, NumberCase {"1e-400", NumberFault::None, 0},
                      NumberCase {"-1e-400", NumberFault::None, 0}, NumberCase {"+1e-99999", NumberFault::None, 0},
                      NumberCase {"0.0000001e-330", NumberFault::None, 0},
                      NumberCase {"1.4805E+3", NumberFault::None, 1481}, NumberCase {"14800e-1", NumberFault::None, 1480},
                      NumberCase {".5", NumberFault::None, 1}, NumberCase {"+1480", NumberFault::None, 1480},
                      NumberCase {" 1480", NumberFault::None, 1480}, NumberCase {"1480 \t", NumberFault::None, 1480},
                      NumberCase {"0001480", NumberFault::None, 1480},
                      NumberCase {"2147483647", NumberFault::None, 2147483647},
                      NumberCase {"-2147483648", NumberFault::None, -2147483647 - 1},
                      NumberCase {"2147483647.4", NumberFault::None, 2147483647},
                      NumberCase {"2147483647.5", NumberFault::OutOfRange, 0},
                      NumberCase {"2147483648", NumberFault::OutOfRange, 0},
                      NumberCase {"-2147483649", NumberFault::OutOfRange, 0},
                      NumberCase {"1e300", NumberFault::OutOfRange, 0},
                      NumberCase {"99999999999999999999999", NumberFault::OutOfRange, 0},
                      NumberCase {"1e999", NumberFault::OutOfRange, 0},
                      NumberCase {"-1e999", NumberFault::OutOfRange, 0}, NumberCase {"", NumberFault::NotANumber, 0},
                      NumberCase {"   ", NumberFault::NotANumber, 0}, NumberCase {"abc", NumberFault::NotANumber, 0},
                      NumberCase {"12abc", NumberFault::NotANumber, 0},
                      NumberCase {"1480 m/s", NumberFault::NotANumber, 0},
                      NumberCase {"14 80", NumberFault::NotANumber, 0},
                      // Another locale's decimal comma or a group separator
                      // would make another number of it: no guess is made.
                      NumberCase {"1480,5", NumberFault::NotANumber, 0},
                      NumberCase {"1,480", NumberFault::NotANumber, 0},
                      NumberCase {"0x5C8", NumberFault::NotANumber, 0}, NumberCase {"+", NumberFault::NotANumber, 0},
                      NumberCase {"-", NumberFault::NotANumber, 0}, NumberCase {"+-1", NumberFault::NotANumber, 0},
                      NumberCase {"++1", NumberFault::NotANumber, 0}, NumberCase {"1e", NumberFault::NotANumber, 0},
                      NumberCase {".", NumberFault::NotANumber, 0}, NumberCase {"NaN", NumberFault::NotANumber, 0},
                      NumberCase {"nan", NumberFault::NotANumber, 0}, NumberCase {"inf", NumberFault::NotANumber, 0},
                      NumberCase {"-Infinity", NumberFault::NotANumber, 0},
                      NumberCase {"\xd9\xa1\xd9\xa4", NumberFault::NotANumber, 0}),
    [](const ::testing::TestParamInfo<NumberCase>& info) {
        // The case's number and its text, letters and digits kept.
        std::string name = std::to_string(info.index) + '_';
        // GoogleTest takes only letters, digits and underscores in these names. The cast matters
        // for bytes above 127, since isalnum is undefined for a negative char.
        for (const char* c = info.param.text; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        // The index keeps names unique where texts become alike: "1480.5" and "1480,5" both end in
        // 1480_5, the first being 3_1480_5. An empty text leaves just the index and its
        // underscore.
        return name;
    });

}
