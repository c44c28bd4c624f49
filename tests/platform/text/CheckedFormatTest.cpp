/*
 * Pins down what formatChecked returns when a format and its typed argument list agree, and when
 * they don't. If every conversion suits its argument, the filled text comes back; otherwise the
 * format comes back unfilled with the arguments after it, so no value is lost. Each table calls
 * the formatter while it is built, and the loop below it compares the bytes.
 */
#include "platform/text/CheckedFormat.h"

#include <gtest/gtest.h>

using tw::text::formatChecked;

TEST(CheckedFormat, FillsMatchingConversions)
{
    // A typed pointer, so that the row passes a null C string, which prints as (null).
    const char* nullText = nullptr;
    struct Row { QByteArray result; QByteArray expected; };
    // Length prefixes cut integers to fixed widths: l keeps 32 bits (5000000000 - 4294967296 =
    // 705032704), h 16 (70000 - 65536 = 4464), hh 8 (257 - 256 = 1), while ll and I64 keep 64. The
    // literals around \xdf are split because the hex escape would otherwise take in the following
    // e.
    const Row rows[] = {
        {formatChecked("Logger %s: %d recordings", {"0123", 5}), "Logger 0123: 5 recordings"},
        {formatChecked("%i|%5d|%-4d|%05d|%+d", {-7, 42, 3, 12, 9}), "-7|   42|3   |00012|+9"},
        {formatChecked("%u %x %X %o", {-1, 255, 255, 8}), "4294967295 ff FF 10"},
        {formatChecked("%ld %lu %hd %hhu", {5000000000LL, -1L, 70000, 257}), "705032704 4294967295 4464 1"},
        {formatChecked("%I64d %lld %llx", {5000000000LL, -2, -1}), "5000000000 -2 ffffffffffffffff"},
        {formatChecked("%.2f m at %g m/s, %e", {12.345, 1250.0, 0.5f}), "12.35 m at 1250 m/s, 5.000000e-01"},
        {formatChecked("%lf %8.1Lf", {1.5, 2.25}), "1.500000      2.2"},
        {formatChecked("%c%c %d", {'O', 75, 'A'}), "OK 65"},
        {formatChecked("100%% %s %.3s|%6s", {nullText, QByteArray("abcdef"), std::string("xy")}),
         "100% (null) abc|    xy"},
        {formatChecked("Stra\xdf" "e %s", {QByteArray("M\xfcller")}), "Stra\xdf" "e M\xfcller"},
        {formatChecked("no conversions", {}), "no conversions"},
        {formatChecked("%%d", {}), "%d"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.result, row.expected);
}

TEST(CheckedFormat, MismatchShowsTheTextFollowedByTheArguments)
{
    struct Row { QByteArray result; QByteArray expected; };
    // One unsuitable conversion leaves the whole format unfilled: in "%n%d" the %d stays too, and
    // 1 follows after a space.
    const Row rows[] = {
        // Fewer or more conversions than arguments.
        {formatChecked("Logger %s", {"0123", 5}), "Logger %s 0123 5"},
        {formatChecked("%d of %d", {3}), "%d of %d 3"},
        {formatChecked("Done", {7u}), "Done 7"},
        // Wrong kinds, which the C library would have read as garbage.
        {formatChecked("%s loggers", {4}), "%s loggers 4"},
        {formatChecked("%d m", {2.5}), "%d m 2.5"},
        {formatChecked("%f m", {3}), "%f m 3"},
        {formatChecked("%c", {"x"}), "%c x"},
        // Conversions this formatter never fills.
        {formatChecked("%n%d", {1}), "%n%d 1"},
        {formatChecked("%p", {1}), "%p 1"},
        {formatChecked("%*d", {4, 1}), "%*d 4 1"},
        {formatChecked("%ls", {"x"}), "%ls x"},
        {formatChecked("%hf", {1.0}), "%hf 1"},
        {formatChecked("50%", {}), "50%"},
        {formatChecked("%5", {5}), "%5 5"},
        // Field widths no real text asks for.
        {formatChecked("%1000d", {1}), "%1000d 1"},
        {formatChecked("%.99999999999f", {1.0}), "%.99999999999f 1"},
        {formatChecked("%s", {18446744073709551615ULL}), "%s 18446744073709551615"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.result, row.expected);
}
