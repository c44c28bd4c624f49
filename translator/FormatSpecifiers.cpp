/*
 * Compares the '%' marks of two texts in one pass over each, then applies the same test with the
 * texts swapped.
 */
#include "translator/FormatSpecifiers.h"

namespace {

// The character after position `at`, or -1 at the end of the text.
int characterAfter(QByteArrayView text, qsizetype at)
{
    // The cast keeps a byte 0xFF from passing for the end mark -1.
    return at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : -1;
}

}

bool FormatSpecifiersMatch(QByteArrayView a, QByteArrayView b)
{
    bool mismatch = false;
    qsizetype scan = 0;
    for (qsizetype j = 0; j < a.size(); ++j) {
        if (a[j] != '%')
            continue;
        const int wanted = characterAfter(a, j);
        bool found = false;
        // `scan` is never reset, which enforces the order: "%s %d" against "%d %s" fails.
        for (; scan < b.size() && !found; ++scan) {
            if (b[scan] != '%')
                continue;
            if (characterAfter(b, scan) == wanted)
                found = true;
            else
                mismatch = true;
        }
        if (!found)
            mismatch = true;
    }
    return !mismatch;
}

bool SpecifiersMatchBothWays(QByteArrayView english, QByteArrayView translation)
{
    // One way alone accepts "%d" against "%d %s", since what follows the last match is not looked
    // at.
    return FormatSpecifiersMatch(english, translation) && FormatSpecifiersMatch(translation, english);
}
