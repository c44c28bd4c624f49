#include "common/DisplayTextArguments.h"

#include "platform/text/CheckedFormat.h"

#include <gtest/gtest.h>

namespace {

// A name the word file's code page has no bytes for reaches the user as it
// is, wherever the word (or its translation) places it.
TEST(DisplayTextArguments, TextsOutsideTheCodePageTakeTheirPlacesInTheFilledWord)
{
    const QString database = QStringLiteral("/home/Программы/Pipe materials; \"1\".db");
    struct Row
    {
        const char* word;
        QString expected;
    };
    const Row rows[] = {
        {"Loggers %s and %s cannot be correlated: %s.",
         QStringLiteral("Loggers 101 and Z\u00e91 cannot be correlated: %1.").arg(database)},
        // A translation that puts the reason first and the loggers after.
        {"%3$s", QStringLiteral("%3$s 101 Z\u00e91 %1").arg(database)},
        {"Grund: %s (%s, %s)", QStringLiteral("Grund: 101 (Z\u00e91, %1)").arg(database)},
        // A precision that cuts the marker short leaves nothing of it.
        {"%s|%s|%.1s", QStringLiteral("101|Z\u00e91|")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        DisplayTextArguments texts;
        const QByteArray filled =
            tw::text::formatChecked(row.word, {QByteArray("101"), QByteArray("Z\xe9" "1"), texts.Add(database)});
        EXPECT_EQ(texts.Fill(filled), row.expected);
    }
}

TEST(DisplayTextArguments, SeveralTextsAndNumbersKeepTheirOrder)
{
    DisplayTextArguments texts;
    const QByteArray filled =
        tw::text::formatChecked("The file %s could not be written: %s (%d).",
                                {texts.Add(QStringLiteral("/tmp/шум.wav")), texts.Add(QStringLiteral("No space")), 28});
    EXPECT_EQ(texts.Fill(filled), QStringLiteral("The file /tmp/шум.wav could not be written: No space (28)."));
}

}
