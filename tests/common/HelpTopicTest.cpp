/*
 * Checks the way of a help topic from file to search result. Load picks a file by folder, title
 * and language, Parse turns marked lines into styled lines, a running text and a list of titles,
 * and Search answers with rows that point back into that text. Positions in the contents and in
 * hit rows are offsets into Text(), so they hold just for the text they were taken from.
 */
#include "common/HelpTopic.h"

#include "fixtures/TempFolder.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The first line carries the marker that Parse demands and gives no topic line, so seven source
// lines become six.
const QByteArray kTopic = "<TARVEK HELP FILE> Tidewhirl\r\n"
                          "<T>Correlation  \r\n"
                          "A leak makes noise. The noise reaches both loggers.\r\n"
                          "<B>Bold <I>and italic\r\n"
                          "<T>Loggers\r\n"
                          "<BI>Place loggers on valves.\r\n"
                          "<I>Noise is quieter far from the leak.\r\n";

}

TEST(HelpTopic, FallsBackToTheEnglishFileWhenTheLanguageFileIsUnusable)
{
    struct Row
    {
        const char* name;
        QByteArray german; // empty: no German file
        QByteArray english;
        bool loads;
        const char* fromFile;
    };
    const QByteArray german = "<TARVEK HELP FILE>\nLeck\n";
    const QByteArray english = "<TARVEK HELP FILE>\nLeak\n";
    const std::vector<Row> rows = {
        {"language file used", german, english, true, "Tidewhirl Help.deu"},
        {"language file without marker", "Leck\n", english, true, "Tidewhirl Help.eng"},
        {"no language file", "", english, true, "Tidewhirl Help.eng"},
        {"neither usable", "Leck\n", "Leak\n", false, ""},
    };
    for (const Row& row : rows) {
        tw::test::TempFolder folder;
        if (!row.german.isEmpty())
            folder.write("tidewhirl help.DEU", row.german);
        folder.write("Tidewhirl Help.eng", row.english);
        CHelpTopic topic;
        EXPECT_EQ(topic.Load({folder.path()}, "Tidewhirl Help", "deu"), row.loads) << row.name;
        // The German file is written with other capitals than the expected name, hence the
        // comparison without case. When neither file loads, both names are empty.
        EXPECT_EQ(QFileInfo(topic.FileName()).fileName().compare(row.fromFile, Qt::CaseInsensitive), 0) << row.name;
        EXPECT_EQ(topic.Text().isEmpty(), !row.loads) << row.name;
    }
}

TEST(HelpTopic, MarkersStyleTheirLinesAndTitlesFormTheContents)
{
    CHelpTopic topic;
    ASSERT_TRUE(topic.Parse(kTopic));
    ASSERT_EQ(topic.Lines().size(), 6);
    EXPECT_EQ(topic.Lines()[0].style, CHelpTopic::Title);
    // The line keeps its trailing blanks and has CR LF reduced to one line feed; the contents
    // entry below is the trimmed form.
    EXPECT_EQ(topic.Lines()[0].text, "Correlation  \n");
    EXPECT_EQ(topic.Lines()[1].style, CHelpTopic::Plain);
    EXPECT_EQ(topic.Lines()[2].style, CHelpTopic::Bold) << "bold wins over italic";
    // The second marker stands inside the line and is taken out of the text as well.
    EXPECT_EQ(topic.Lines()[2].text, "Bold and italic\n");
    EXPECT_EQ(topic.Lines()[4].style, CHelpTopic::BoldItalic);
    EXPECT_EQ(topic.Lines()[5].style, CHelpTopic::Italic);

    ASSERT_EQ(topic.Contents().size(), 2);
    EXPECT_EQ(topic.Contents()[0].text, "Correlation") << "trailing blanks removed";
    EXPECT_EQ(topic.Contents()[0].position, 0);
    EXPECT_EQ(topic.Contents()[1].text, "Loggers");
    EXPECT_EQ(topic.Text().mid(topic.Contents()[1].position, 7), "Loggers");

    EXPECT_FALSE(CHelpTopic().Parse("no marker\nLeak\n"));
    EXPECT_TRUE(CHelpTopic().Parse("")) << "an empty file is usable and empty";
}

TEST(HelpTopic, SearchGroupsHitsUnderTheirTitles)
{
    CHelpTopic topic;
    ASSERT_TRUE(topic.Parse(kTopic));
    const QList<CHelpTopic::ResultRow> rows = topic.Search("NOISE");
    // "noise" twice under Correlation, once under Loggers.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_TRUE(rows[0].isTitle());
    EXPECT_EQ(rows[0].text, "Correlation");
    // A title row holds a complement, here ~0 = -1, which cannot be an offset into the text; a hit
    // row holds the offset of its hit.
    EXPECT_EQ(~rows[0].parameter, 0);
    EXPECT_FALSE(rows[1].isTitle());
    EXPECT_EQ(topic.Text().mid(rows[1].parameter, 5), "noise");
    // Before the hit: from the last line end or full stop within 20
    // characters; after it: 20 characters, "..." when no line end came.
    EXPECT_EQ(rows[1].text, "      A leak makes noise. The noise reaches ...");
    // The full stop before " The " bounds the hit on the left, so six blanks of indent and that
    // blank make seven. On the right, " reaches both logger" is exactly 20 characters.
    EXPECT_EQ(rows[2].text, "       The noise reaches both logger...");
    EXPECT_TRUE(rows[3].isTitle());
    EXPECT_EQ(rows[3].text, "Loggers");
    EXPECT_EQ(rows[4].text, "      Noise is quieter far from...");

    EXPECT_TRUE(topic.Search("").isEmpty());
    EXPECT_TRUE(topic.Search("pressure").isEmpty());
}
