/*
 * Checks the two lists a pipe network writes into a cell table, comparing the cells as text. The
 * fixture installs settings that hold the report words, a pipe database and scripted messages,
 * then adds two pipes: one whose ids the tables know and one whose ids they don't. Tests call
 * FillPipeReport or FillResultReport, with or without a path of pipe indexes, and read the cells
 * back. Headings and units come from the settings, names from the database in force, and which
 * leak results are listed depends on the range in the shared settings object.
 */
#include "ModelTestSupport.h"
#include "PipeDatabaseFixture.h"

#include "common/AppSettings.h"
#include "document/PipeNetwork.h"
#include "document/ReportCells.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using tw::test::ScopedModelSettings;

// Collects the first five columns of a row so that one expectation can compare them together.
// GetCell takes the column first, then the row.
QStringList Row(const CReportCells& table, int row)
{
    QStringList cells;
    for (int column = 0; column < 5; ++column)
        cells << table.GetCell(column, row);
    return cells;
}

PipeRecord Pipe(const char* a, const char* b, float length, qint32 material, qint32 diameter, float velocity)
{
    PipeRecord pipe;
    pipe.endA = PipeEnd(QByteArray(a));
    pipe.endB = PipeEnd(QByteArray(b));
    pipe.length = length;
    pipe.materialId = material;
    pipe.diameterRangeId = diameter;
    pipe.soundVelocity = velocity;
    return pipe;
}

class PipeNetworkReports : public ::testing::Test
{
protected:
    // The body runs after the members are built, so the settings exist before words are put into
    // them. Each word is set by its number and must appear verbatim in the cells: 201 heads the
    // length column and 247 is the unit in "120.50 m".
    PipeNetworkReports()
    {
        for (const auto& [number, text] : std::initializer_list<std::pair<int, const char*>>{
                 {56, "Pipe"}, {201, "Length"}, {203, "Diameter"}, {202, "Material"}, {204, "Velocity"},
                 {60, "Leak"}, {59, "Position"}, {58, "Loggers"}, {57, "Confidence"}, {162, "Recording"},
                 {106, "from"}, {247, "m"}})
            settings.SetWord(number, text);
        network.AddPipe(Pipe("12", "3", 120.5f, 2, 62, 1250)); // cast iron, 100-150 mm
        network.AddPipe(Pipe("3", "7", 80, 999, 999, 480.5f)); // unknown to the tables
    }

    // Declared first and therefore destroyed last, so the settings outlive the members below.
    ScopedModelSettings settings;
    tw::test::ScopedPipeDatabase database;
    tw::test::ScriptedMessages messages;
    CPipeNetwork network;
    CReportCells table;
};

TEST_F(PipeNetworkReports, PipesWithTheirRangeMaterialAndVelocity)
{
    network.FillPipeReport(table);
    ASSERT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(Row(table, 0), (QStringList{"Pipe", "Length", "Diameter", "Material", "Velocity"}));
    EXPECT_EQ(Row(table, 1), (QStringList{"P1", "120.50 m", "100-150 mm", "Cast Iron", "1250.00 mtrs/sec"}));
    // No table row has id 999, so both name cells stay blank. The velocity is a field of the pipe
    // itself and is still printed.
    EXPECT_EQ(Row(table, 2), (QStringList{"P2", "80.00 m", "", "", "480.50 mtrs/sec"}));

    // Only the pipes of a path, each under its own number.
    CReportCells onPath;
    // Path entries are zero-based indexes into the network's pipes while labels count from 1, so
    // index 1 is listed as P2 even when it is the only row.
    const QList<qint16> path{1};
    network.FillPipeReport(onPath, &path);
    ASSERT_EQ(onPath.GetRowCount(), 2);
    EXPECT_EQ(onPath.GetCell(0, 1), "P2");

    // No pipes: a section without a heading.
    CPipeNetwork empty;
    CReportCells none;
    empty.FillPipeReport(none);
    EXPECT_EQ(none.GetSectionCount(), 1);
    EXPECT_EQ(none.GetRowCount(), 0);
}

// Material and range names as the database holds them, in any script.
TEST_F(PipeNetworkReports, NamesInAnyScript)
{
    tw::test::TempFolder folder;
    const QString file = folder.filePath("scripts.db");
    tw::test::MakeDatabase(file, tw::test::kMaterialsInOtherScripts);
    // Takes the place of the fixture's database for the rest of the test. Being declared after the
    // folder, it is destroyed before the folder that holds its file.
    const tw::test::ScopedPipeDatabase scripts(file);
    CPipeNetwork pipes;
    pipes.AddPipe(Pipe("1", "2", 10, 7, 2, 1150));
    pipes.AddPipe(Pipe("2", "3", 10, 8, 1, 1250));
    pipes.FillPipeReport(table);
    ASSERT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(Row(table, 1), (QStringList{"P1", "10.00 m", QString::fromUtf8("150 \u043c\u043c"),
                                          QString::fromUtf8("\u0421\u0442\u0430\u043b\u044c"),
                                          "1150.00 mtrs/sec"}));
    EXPECT_EQ(Row(table, 2)[3], QString::fromUtf8("\u94a2\u7ba1"));
}

// A database without the pipe tables costs a warning and the two name cells, but no rows.
TEST_F(PipeNetworkReports, WithoutTheTablesThePipesAreStillListed)
{
    tw::test::TempFolder folder;
    const QString file = folder.filePath("other.db");
    tw::test::MakeDatabase(file, {"CREATE TABLE [Other] ([ID] INTEGER)"});
    const tw::test::ScopedPipeDatabase broken(file);
    // The expected text is the English one, so the words are loaded first. The expectation also
    // has to stand before the call, because the message is shown while FillPipeReport runs.
    settings.LoadEnglishWords();
    messages.expectMessage("An exception occured whilst opening data sources: ");
    network.FillPipeReport(table);
    EXPECT_EQ(messages.shown().last().icon, tw::ui::MessageIcon::Warning);
    ASSERT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(Row(table, 1), (QStringList{"P1", "120.50 m", "", "", "1250.00 mtrs/sec"}));
}

TEST_F(PipeNetworkReports, ResultsInTheLeakLocationRange)
{
    CAppSettings& app = *GetAppSettings();
    app.leakLocationRangeEnable = 1;
    app.leakLocationRangeFrom = 68;
    app.leakLocationRangeTo = 100;
    // One result inside the range, one below it, one exactly on the lower bound and one exactly on
    // the upper bound. The first and third are listed.
    const struct
    {
        int pipe;
        float distance;
        float confidence;
    } leaks[] = {{0, 40.25f, 91.26f}, {0, 60, 50}, {1, 150, 68}, {0, 10, 100}};
    for (const auto& leak : leaks) {
        LeakResult result;
        result.pipe = network.pipes[leak.pipe];
        result.distanceFromA = leak.distance;
        result.pair.loggerA = "12";
        result.pair.loggerB = "7";
        result.confidence = leak.confidence;
        result.label = "Mar 05 2026, 02:00:00AM";
        network.leakResults.append(result);
    }

    network.FillResultReport(table);
    ASSERT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(Row(table, 0), (QStringList{"Leak", "Position", "Loggers", "Confidence", "Recording"}));
    EXPECT_EQ(Row(table, 1),
              (QStringList{"L1", "40.25 m from 12", "12 -> 7", "91.3%", "Mar 05 2026, 02:00:00AM"}));
    // The label follows the position in leakResults, so filtering out the second result does not
    // renumber the third.
    EXPECT_EQ(table.GetCell(0, 2), "L3"); // 50 % and 100 % lie outside [68, 100)

    CReportCells onPath;
    // Range and path apply together: L3 passes the range but lies on pipe 1, which leaves L1 alone
    // for a path of pipe 0.
    const QList<qint16> path{0};
    network.FillResultReport(onPath, &path);
    ASSERT_EQ(onPath.GetRowCount(), 2);
    EXPECT_EQ(onPath.GetCell(0, 1), "L1");

    // Switching the range off empties the list; it does not lift the limits.
    app.leakLocationRangeEnable = 0;
    CReportCells disabled;
    network.FillResultReport(disabled);
    EXPECT_EQ(disabled.GetRowCount(), 1); // the heading alone

    // Both lists in one table stand apart by a spacer row.
    CReportCells both;
    network.FillPipeReport(both);
    network.FillResultReport(both);
    EXPECT_EQ(both.GetSectionCount(), 2);
    // Rows 0 to 2 are the pipe heading and two pipes, which puts the spacer at row 3. The range is
    // still off, so the second section is only a heading.
    EXPECT_EQ(both.GetRowStyle(3), CReportCells::kSpacerRow);
}

}
