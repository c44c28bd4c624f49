#include "common/WordSentence.h"

#include <gtest/gtest.h>

using tw::words::WordSentence;

// Names go into a word's sentence as they are, whatever their characters,
// while the word's own bytes are read as Windows-1252; a name is never
// read as a format or as another name's place.
TEST(WordSentence, NamesShowAsTheyAreInTheWordsText)
{
    const struct
    {
        const char* name;
        QString sentence;
        QString expected;
    } rows[] = {
        {"a Cyrillic folder", WordSentence("The file %s was not opened.", QString::fromUtf8("/home/Программы/a.twd")),
         QString::fromUtf8("The file /home/Программы/a.twd was not opened.")},
        {"the word's own Windows-1252 bytes", WordSentence("Temp\xe9rature in %s (\xb0" "C)", QStringLiteral("/t")),
         QString::fromUtf8("Température in /t (°C)")},
        {"names that look like formats and places",
         WordSentence("%s is the file of %s.", QStringLiteral("%s %1 %2"), QStringLiteral("b\x01")),
         QStringLiteral("%s %1 %2 is the file of b\x01.")},
        {"escaped bytes of a name that is no text", WordSentence("\"%s\" (the home)", QStringLiteral("/h\\xff")),
         QStringLiteral("\"/h\\xff\" (the home)")},
        {"a translation with too few conversions shows the names after it",
         WordSentence("Fichier %s", QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("Fichier %s a b")},
        {"a translation that takes a number where a name goes", WordSentence("Fichier %d", QStringLiteral("a")),
         QStringLiteral("Fichier %d a")},
        {"a word without names", WordSentence("100%% done"), QStringLiteral("100% done")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.sentence, row.expected) << row.name;
}
