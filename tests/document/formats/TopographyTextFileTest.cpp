/*
 * Checks the text form of a pipe layout from three sides: the exact bytes written, what a read
 * does to a layout already there, and what renaming loggers does to the layout in memory. The
 * fixture builds one small network, and kLayoutText is the file that network must give, so the two
 * have to be changed together. Tests of odd or broken input edit that text and read it over the
 * fixture's own layout. The renaming tests start from the same network, with the temporary
 * directory redirected so that a leftover file would be seen.
 */
#include "document/TopographyTextFile.h"

#include "FormatTestSupport.h"
#include "document/PipeNetwork.h"

#include <QDir>

namespace {

using namespace tw::document;
using tw::test::FormatTest;

// Fields not set here keep the defaults of PipeRecord. KeepsWhatThePipesHoldBeyondTheFile counts
// on velocityFromDatabase being 1 by default.
PipeRecord Pipe(PipeEnd a, PipeEnd b, float length, float velocity, int material, int diameter)
{
    PipeRecord pipe;
    pipe.endA = std::move(a);
    pipe.endB = std::move(b);
    pipe.length = length;
    pipe.soundVelocity = velocity;
    pipe.materialId = material;
    pipe.diameterRangeId = diameter;
    return pipe;
}

// The network runs from 1001 through join 3 to 1002, with one more pipe from join -2 to an
// unconnected end. Its pipes cover the three kinds of end, whole and fractional measures, and
// values that change when rounded to two decimals.
class TopographyTextFile : public FormatTest
{
protected:
    TopographyTextFile()
    {
        Place("1001", 10, 20);
        Place("1002", 30, -40);
        Place("1003", 5, 5);  // at the end of no pipe
        // Join 3 is added before -2, yet the expected text lists -2 first: the order in the file
        // goes by ID, not by insertion.
        network.joins[3] = CLayoutPoint {100, 200};
        network.joins[-2] = CLayoutPoint {-7, 8};
        network.AddPipe(Pipe(PipeEnd(QByteArray("1001")), PipeEnd(qint16 {3}), 100.0f, 1200.0f, 2, 4));
        // Measures are rounded to two decimals, and a whole result drops them: 100.5 is written as
        // 100.50, but 399.999 rounds to 400.00 and is written as 400.
        network.AddPipe(Pipe(PipeEnd(qint16 {3}), PipeEnd(QByteArray("1002")), 100.5f, 399.999f, 1, 3));
        // 0.004 rounds to 0.00 and is written as 0, so the file cannot give this length back.
        network.AddPipe(Pipe(PipeEnd(qint16 {-2}), PipeEnd(), 0.004f, 12.5f, 3, 1));
        TextComment comment;
        // The file has no section for text comments. This one shows whether an operation drops the
        // comments or keeps them.
        comment.text = "valve";
        network.textComments.append(comment);
    }

    void Place(const QByteArray& id, int x, int y)
    {
        CLoggerData& logger = Logger(id);
        logger.onLayout = 1;
        logger.x = x;
        logger.y = y;
    }

    // The leak holds its own copy of the pipe, so a rename has to reach that copy as well as
    // network.pipes.
    void AddLeak()
    {
        LeakResult leak;
        leak.pipe = network.pipes[0];
        // The nearest float lies just above 12.345, so two decimals give 12.35.
        leak.offset = 12.345f;
        // A float holds 87.25 exactly, which is a tie at one decimal; the expected text takes the
        // even digit, 87.2.
        leak.confidence = 87.25f;
        leak.pair.loggerA = "1001";
        leak.pair.loggerB = "1002";
        network.leakResults.append(leak);
    }

    QString Path() const { return folder.filePath("layout.twt"); }

    CPipeNetwork network;
};

// A pipe end fills three columns, name, number and kind: a logger is "1001,0,1", a join "None,3,2"
// and an unconnected end "None,0,0". Join rows stop before the Type column that their header
// announces. With no picture, the last row holds a single blank as file name, 0 for shown and
// scales of 100. Lines end in CR LF, and a blank line parts the sections.
const QByteArray kLayoutText = "[FileType]\r\nTidewhirl Topography File (ASCII)\r\n\r\n[Version]\r\n2\r\n\r\n"
                               "[VeduvUdegers]\r\nID,X,Y\r\n1001,10,20\r\n1002,30,-40\r\n1003,5,5\r\n\r\n"
                               "[PipeConnectors]\r\nID,X,Y,Type\r\n-2,-7,8\r\n3,100,200\r\n\r\n"
                               "[Pipes]\r\nStrID1,IntID1,Type1,StrID2,IntID2,Type2,DmtrID,Length,MtrlID,SndVlcty\r\n"
                               "1001,0,1,None,3,2,4,100,2,1200\r\n"
                               "None,3,2,1002,0,1,3,100.50,1,400\r\n"
                               "None,-2,2,None,0,0,1,0,3,12.50\r\n\r\n"
                               "[Bitmap]\r\nFilename, Enabled, Horiz scale, Vert scale\r\n ,0,100,100\r\n";

TEST_F(TopographyTextFile, WrittenByteForByte)
{
    ASSERT_TRUE(WriteTopographyFile(loggers, network, Path()));
    EXPECT_EQ(folder.read("layout.twt"), kLayoutText);

    // The second write goes to the same path and must replace the first file whole. The [Leaks]
    // section is there only when there are leaks; the text above has not even its header.
    AddLeak();
    ASSERT_TRUE(WriteTopographyFile(loggers, network, Path()));
    EXPECT_EQ(folder.read("layout.twt"),
              kLayoutText
                  + "\r\n[Leaks]\r\nStrID1,IntID1,Type1,StrID2,IntID2,Type2,Pos,Conf,Log1,Log2\r\n"
                    "1001,0,1,None,3,2,12.35,87.2,1001,1002\r\n");
}

TEST_F(TopographyTextFile, RenamesApplyToLoggersOnly)
{
    AddLeak();
    network.pipes[1].endA.loggerName = "1001";  // a join end keeps its name, whatever it is
    // Two pairs start from 1001 and the first one counts, so 3001 may appear nowhere. 1002,
    // renamed to itself, is written unchanged.
    const LoggerRenames renames = {{"1001", "2001"}, {"1001", "3001"}, {"1002", "1002"}};
    ASSERT_TRUE(WriteTopographyFile(loggers, network, Path(), renames));
    const QByteArray text = folder.read("layout.twt");
    EXPECT_TRUE(text.contains("\r\n2001,10,20\r\n"));
    EXPECT_TRUE(text.contains("\r\n2001,0,1,None,3,2,4,100,2,1200\r\n"));
    EXPECT_TRUE(text.contains("\r\n1001,3,2,1002,0,1,3,100.50,1,400\r\n"));
    // A leak row carries names in two places, at the ends of its pipe and in the logger pair that
    // closes the row, and the rename must reach both.
    EXPECT_TRUE(text.contains("\r\n2001,0,1,None,3,2,12.35,87.2,2001,1002\r\n"));
    EXPECT_FALSE(text.contains("3001"));
}

// Renamed onto the name of an unplaced logger, a placed logger is written
// once, with its own place, whichever of the two the map yields first.
TEST_F(TopographyTextFile, ANameTwoLoggersAreWrittenUnderHoldsThePlacedOnesPlace)
{
    Logger("1000");  // unplaced, at (0, 0)
    // Cuts out the logger rows. The header is 8 bytes with its CR LF, and the join header cannot
    // match because it goes on with ",Type". The cut ends at the blank line, so the last row keeps
    // its own CR LF.
    const auto loggerLines = [this] {
        const QByteArray text = folder.read("layout.twt");
        const qsizetype start = text.indexOf("ID,X,Y\r\n") + 8;
        return text.mid(start, text.indexOf("\r\n[PipeConnectors]") - start);
    };
    const struct { QByteArray renamed; QByteArray lines; } rows[] = {
        // 1001 comes after the unplaced 1000; the first line stands where
        // the map met the name first.
        {"1001", "1000,10,20\r\n1002,30,-40\r\n1003,5,5\r\n"},
        {"1002", "1000,30,-40\r\n1001,10,20\r\n1003,5,5\r\n"},
    };
    for (const auto& row : rows) {
        // A rename given to the writer touches the output only. The loggers keep their names in
        // the map, so both rows start from the same state.
        ASSERT_TRUE(WriteTopographyFile(loggers, network, Path(), {{row.renamed, "1000"}}));
        EXPECT_EQ(loggerLines(), row.lines);
    }
    // Two unplaced loggers under one name: one line.
    loggers.FindLogger("1001")->onLayout = 0;
    // Unplaced loggers get a line too, so the old coordinates are cleared along with the flag to
    // make 0,0 the only place either logger could give.
    loggers.FindLogger("1001")->x = 0;
    loggers.FindLogger("1001")->y = 0;
    ASSERT_TRUE(WriteTopographyFile(loggers, network, Path(), {{"1001", "1000"}}));
    EXPECT_EQ(loggerLines(), "1000,0,0\r\n1002,30,-40\r\n1003,5,5\r\n");
}

TEST_F(TopographyTextFile, ReadBackReplacesTheLayout)
{
    // A folder name may hold the separator of the fields.
    network.SetBackground(1, "C:\\maps\\north, east\\street.bmp", 150, 75);
    ASSERT_TRUE(WriteTopographyFile(loggers, network, Path()));

    CLoggerMap readLoggers;
    CPipeNetwork readNetwork;
    // Added after the write, so the file has no [Leaks] section. The copy handed to readNetwork
    // must therefore be removed by the read itself.
    AddLeak();
    readNetwork.leakResults = network.leakResults;
    readNetwork.textComments = network.textComments;
    readNetwork.AddPipe(Pipe(PipeEnd(QByteArray("9")), PipeEnd(QByteArray("8")), 1, 1, 1, 1));
    CLoggerData* old = nullptr;
    // The file does not name logger 9. The read takes it off the layout but leaves it in the map,
    // where it is looked up again at the end.
    readLoggers.GetOrAddLogger("9", old);
    old->onLayout = 1;
    ASSERT_EQ(ReadTopographyFile(readLoggers, readNetwork, Path()), TopographyImport::Imported);

    ASSERT_EQ(readNetwork.pipes.size(), 3);
    EXPECT_EQ(readNetwork.pipes[0].endA, PipeEnd(QByteArray("1001")));
    EXPECT_EQ(readNetwork.pipes[0].endB, PipeEnd(qint16 {3}));
    EXPECT_EQ(readNetwork.pipes[1].length, 100.5f);
    // The fixture's 399.999 was rounded on writing, so a trip through the file does not return the
    // exact value.
    EXPECT_EQ(readNetwork.pipes[1].soundVelocity, 400.0f);
    EXPECT_EQ(readNetwork.pipes[1].materialId, 1);
    EXPECT_EQ(readNetwork.pipes[1].diameterRangeId, 3);
    EXPECT_EQ(readNetwork.pipes[2].endB.type, PipeEnd::kUnconnected);
    // Without the pipe-materials tables no velocity can be theirs.
    EXPECT_EQ(readNetwork.pipes[2].velocityFromDatabase, 0);
    CLayoutPoint point;
    ASSERT_TRUE(readNetwork.joins.Lookup(-2, point));
    EXPECT_EQ(point, (CLayoutPoint {-7, 8}));
    EXPECT_EQ(readNetwork.joins.GetCount(), 2);
    EXPECT_EQ(readNetwork.backgroundPath, "C:\\maps\\north, east\\street.bmp");
    EXPECT_EQ(readNetwork.backgroundShown, 1);
    EXPECT_EQ(readNetwork.backgroundHorizontalScale, 150);
    EXPECT_EQ(readNetwork.backgroundVerticalScale, 75);
    // Leak results and text comments go, even those the file cannot give back.
    EXPECT_TRUE(readNetwork.leakResults.isEmpty());
    EXPECT_TRUE(readNetwork.textComments.isEmpty());

    EXPECT_EQ(readLoggers.FindLogger("1002")->onLayout, 1);
    EXPECT_EQ(readLoggers.FindLogger("1002")->y, -40);
    EXPECT_EQ(readLoggers.FindLogger("1003")->onLayout, 0);  // read, but at the end of no pipe
    EXPECT_EQ(readLoggers.FindLogger("9")->onLayout, 0);
}

TEST_F(TopographyTextFile, HandMadeVariantsReadAlike)
{
    QByteArray text = kLayoutText;
    text.replace("3,100,200\r\n", "3,100,200,7\r\n");   // a join with the Type column filled
    // This changes the ID in the logger row and in the pipe row. Both must be read as 1002, or the
    // pipe would not meet the logger already in the map.
    text.replace("1002", "01002");                          // logger IDs with leading zeros
    // This pattern and the next contain CR LF, so they must be taken out before the line ends are
    // turned into plain LF below.
    text.replace(" ,0,100,100\r\n", "");
    text.replace("\r\n[Bitmap]\r\nFilename, Enabled, Horiz scale, Vert scale\r\n", "");  // no picture section
    folder.write("hand.twt", text.replace("\r\n", "\n"));
    // An old picture is set first to show that a file without the picture section clears it and
    // puts the horizontal scale back to 100.
    network.SetBackground(1, "old.bmp", 50, 50);
    ASSERT_EQ(ReadTopographyFile(loggers, network, folder.filePath("hand.twt")), TopographyImport::Imported);
    CLayoutPoint point;
    ASSERT_TRUE(network.joins.Lookup(3, point));
    EXPECT_EQ(point, (CLayoutPoint {100, 200}));
    ASSERT_EQ(network.pipes.size(), 3);
    EXPECT_EQ(network.pipes[1].endB, PipeEnd(QByteArray("1002")));
    EXPECT_EQ(loggers.FindLogger("1002")->onLayout, 1);
    EXPECT_EQ(network.backgroundPath, "");
    EXPECT_EQ(network.backgroundShown, 0);
    EXPECT_EQ(network.backgroundHorizontalScale, 100);
}

// A length or velocity that is no number of 0 or more is read as none.
TEST_F(TopographyTextFile, MeasuresThatAreNoNumbersAreReadAsNone)
{
    QByteArray text = kLayoutText;
    // The two edited rows give nan and -inf, then a negative length and inf. Each becomes 0 while
    // the import as a whole still succeeds.
    text.replace("1001,0,1,None,3,2,4,100,2,1200", "1001,0,1,None,3,2,4,nan,2,-inf");
    text.replace("None,3,2,1002,0,1,3,100.50,1,400", "None,3,2,1002,0,1,3,-100.50,1,inf");
    folder.write("odd.twt", text);
    ASSERT_EQ(ReadTopographyFile(loggers, network, folder.filePath("odd.twt")), TopographyImport::Imported);
    ASSERT_EQ(network.pipes.size(), 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(network.pipes[i].length, 0.0f) << i;
        EXPECT_EQ(network.pipes[i].soundVelocity, 0.0f) << i;
    }
}

// One way to spoil kLayoutText: from is replaced by to. The name becomes the end of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct BrokenCase
{
    const char* name;
    const char* from;
    const char* to;
};

// The fixture already brings the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring that base a second time.
class BrokenTopography : public TopographyTextFile, public ::testing::WithParamInterface<BrokenCase>
{
};

// The file is read whole before the layout changes: a half-bad file leaves
// the job's layout as it was.
TEST_P(BrokenTopography, IsReportedAndLeavesTheLayoutAlone)
{
    QByteArray text = kLayoutText;
    // If the pattern were not in the text, the replacement would do nothing and a good file would
    // be read. The check catches a case that has fallen out of step with kLayoutText.
    ASSERT_TRUE(text.contains(GetParam().from));
    folder.write("broken.twt", text.replace(GetParam().from, GetParam().to));
    AddLeak();
    messages.expectMessage("Not a topography file");
    EXPECT_EQ(ReadTopographyFile(loggers, network, folder.filePath("broken.twt")), TopographyImport::FormatError);
    // value(0) yields a default message when none was shown, so a missing box fails the comparison
    // instead of indexing past the end.
    EXPECT_EQ(messages.shown().value(0).caption, "Tidewhirl Error");
    EXPECT_EQ(network.pipes.size(), 3);
    EXPECT_EQ(network.joins.GetCount(), 2);
    EXPECT_EQ(network.leakResults.size(), 1);
    EXPECT_EQ(network.textComments.size(), 1);
    // 1003 is at the end of no pipe, so a read that had gone through would have cleared this flag.
    EXPECT_EQ(loggers.FindLogger("1003")->onLayout, 1);
    EXPECT_EQ(loggers.FindLogger("1002")->y, -40);
}

// The cases break the file at successive points. By PipeSection the loggers and joins have been
// read without error, so a reader that stored them as it went would have changed the layout by
// then. Version 2.5 must be refused, not cut down to 2.
INSTANTIATE_TEST_SUITE_P(
    Errors, BrokenTopography,
    ::testing::Values(BrokenCase {"FileType", "Topography File", "Recording File"},
                      BrokenCase {"Version", "[Version]\r\n2\r\n", "[Version]\r\n2.5\r\n"},
                      BrokenCase {"LoggerSection", "[VeduvUdegers]", "[Loggers]"},
                      BrokenCase {"JoinSection", "[PipeConnectors]", "[Connectors]"},
                      BrokenCase {"PipeSection", "[Pipes]", "[Pipe]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TopographyTextFile, WriteAndOpenFailuresAreReported)
{
    // The write fails because the folder "none" does not exist, and the read because its file does
    // not.
    messages.expectMessage("Cannot write the file").expectMessage("Cannot open the file");
    EXPECT_FALSE(WriteTopographyFile(loggers, network, folder.filePath("none/layout.twt")));
    EXPECT_EQ(ReadTopographyFile(loggers, network, folder.filePath("none.twt")), TopographyImport::NotOpened);
    EXPECT_EQ(network.pipes.size(), 3);
}

// A rename passes through a file in the temporary directory. TMPDIR is pointed at a folder of the
// test's own, so that the folder can be checked for leftovers.
class ChangeIdentities : public TopographyTextFile
{
protected:
    ChangeIdentities()
        : m_previousTemp(qgetenv("TMPDIR"))
    {
        // Members are initialised before this body runs, so m_previousTemp already holds the value
        // from before the change.
        qputenv("TMPDIR", temporary.path().toLocal8Bit());
    }
    ~ChangeIdentities() override { qputenv("TMPDIR", m_previousTemp); }

    tw::test::TempFolder temporary;

private:
    QByteArray m_previousTemp;
};

TEST_F(ChangeIdentities, RenamesOnTheLayoutAndKeepsCommentsAndAnEmptyPicture)
{
    // The recording keeps 1002 in the job after its rename. Only a logger left without recordings
    // is offered for deletion.
    Logger("1002").SetRecording("Mar 05 2009, 02:15:00PM", MakeRecording({1}, 1));
    QList<QByteArray> asked;
    const auto answerYes = [&](const QByteArray& id) {
        asked.append(id);
        return true;
    };
    // The pair list of a run that walks it.
    network.pairList = {CLoggerPair {"1001", "1002", {0, 1}}, CLoggerPair {"1002", "1003", {1}}};
    const IdentityChange change =
        ChangeLoggerIdentities(loggers, network, {{"1001", "2001"}, {"1002", "2002"}, {"1003", "1003"}}, answerYes);
    EXPECT_EQ(change.import, TopographyImport::Imported);
    // 1001 was left with nothing and deleted; 1002 keeps its recording.
    EXPECT_TRUE(change.loggersDeleted);
    EXPECT_EQ(asked, QList<QByteArray> {"1001"});
    EXPECT_EQ(loggers.FindLogger("1001"), nullptr);
    ASSERT_NE(loggers.FindLogger("1002"), nullptr);
    EXPECT_EQ(loggers.FindLogger("1002")->onLayout, 0);
    EXPECT_EQ(loggers.FindLogger("2001")->onLayout, 1);
    EXPECT_EQ(loggers.FindLogger("2001")->x, 10);
    EXPECT_EQ(network.pipes[0].endA, PipeEnd(QByteArray("2001")));
    EXPECT_EQ(network.pipes[1].endB, PipeEnd(QByteArray("2002")));
    ASSERT_EQ(network.pairList.size(), 2);
    for (const auto& [pair, names] : {std::pair {network.pairList[0], QByteArrayList {"2001", "2002"}},
                                      std::pair {network.pairList[1], QByteArrayList {"2002", "1003"}}}) {
        EXPECT_EQ(QByteArrayList({pair.loggerA, pair.loggerB}), names);
    }
    EXPECT_EQ(network.pairList[0].path, QList<qint16>({0, 1})) << "the path stays";
    ASSERT_EQ(network.textComments.size(), 1);
    EXPECT_EQ(network.textComments[0].text, "valve");
    // In the file, no picture is written as a single blank. It must come back as an empty path,
    // not as a space.
    EXPECT_EQ(network.backgroundPath, "");
    // The file it went through is gone.
    EXPECT_TRUE(QDir(temporary.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// Renamed and renamed back, a logger that holds recordings, and so stayed in
// the job unplaced under its old name, is where it was and the file the same.
TEST_F(ChangeIdentities, RenamedAndBackTheJobIsAsItWas)
{
    for (const QByteArray id : {"1001", "1002", "1003"})
        Logger(id).SetRecording("Mar 05 2009, 02:15:00PM", MakeRecording({1}, 1));
    const QList<std::pair<QByteArray, QByteArray>> roads = {{"1001", "A1"}, {"1002", "9"}, {"1003", "2003"}};
    for (const auto& [id, other] : roads) {
        SCOPED_TRACE(id.toStdString());
        // With its recording, the old logger stays in the job but off the layout, while a logger
        // of the new name takes its place there.
        ChangeLoggerIdentities(loggers, network, {{id, other}}, [](const QByteArray&) {
            ADD_FAILURE() << "a logger with recordings is not offered for deletion";
            return false;
        });
        EXPECT_EQ(loggers.FindLogger(id)->onLayout, 0);
        QList<QByteArray> asked;
        // Both pairs lead to the same name: the unplaced original keeps it, and the placed logger
        // gets it back. The result must have the placed one's coordinates. The other name is then
        // left without recordings, so it is offered for deletion and goes.
        ChangeLoggerIdentities(loggers, network, {{id, id}, {other, id}}, [&asked](const QByteArray& left) {
            asked.append(left);
            return true;
        });
        EXPECT_EQ(asked, QList<QByteArray> {other}) << "the logger the rename made";
        EXPECT_EQ(loggers.FindLogger(other), nullptr);
        // Each pass must end with the layout it began with, since the next one renames another
        // logger in the same job.
        ASSERT_TRUE(WriteTopographyFile(loggers, network, folder.filePath("layout.twt")));
        EXPECT_EQ(folder.read("layout.twt"), kLayoutText);
    }
}

TEST_F(ChangeIdentities, KeepsWhatThePipesHoldBeyondTheFile)
{
    network.pipes[1].velocityFromDatabase = 0;  // a velocity the user typed
    network.pipes[2].enabled = 0;               // left out of path searches
    ChangeLoggerIdentities(loggers, network, {{"1002", "2002"}}, [](const QByteArray&) { return false; });
    ASSERT_EQ(network.pipes.size(), 3);
    EXPECT_EQ(network.pipes[1].endB, PipeEnd(QByteArray("2002")));
    EXPECT_EQ(network.pipes[0].velocityFromDatabase, 1);
    EXPECT_EQ(network.pipes[1].velocityFromDatabase, 0);
    // Through the file this would be 400, and the length below would be 0. The pipes must keep
    // their values in memory and take only the new names.
    EXPECT_EQ(network.pipes[1].soundVelocity, 399.999f);
    EXPECT_EQ(network.pipes[2].length, 0.004f);
    EXPECT_EQ(network.pipes[2].enabled, 0);
}

TEST_F(ChangeIdentities, KeepsTheLeakResultsAndThePlacedLoggersThatEndNoPipe)
{
    AddLeak();
    ChangeLoggerIdentities(loggers, network, {{"1001", "2001"}, {"1003", "3003"}},
                           [](const QByteArray&) { return false; });
    ASSERT_EQ(network.leakResults.size(), 1);
    const LeakResult& leak = network.leakResults[0];
    EXPECT_EQ(leak.pair.loggerA, "2001");
    EXPECT_EQ(leak.pair.loggerB, "1002");
    EXPECT_EQ(leak.pipe.endA, PipeEnd(QByteArray("2001")));
    EXPECT_EQ(leak.pipe.endB, PipeEnd(qint16 {3}));
    // The exact offset survives, not the 12.35 that the file would hold.
    EXPECT_FLOAT_EQ(leak.offset, 12.345f);
    // 1003 ends no pipe: renamed, it stays where it was on the layout.
    ASSERT_NE(loggers.FindLogger("3003"), nullptr);
    EXPECT_EQ(loggers.FindLogger("3003")->onLayout, 1);
    EXPECT_EQ(loggers.FindLogger("3003")->x, 5);
    EXPECT_EQ(loggers.FindLogger("1003")->onLayout, 0);
}

TEST_F(ChangeIdentities, AsksWithABoxAndKeepsTheLoggerOnNo)
{
    settings.SetWord(249, "Change Logger Identities");
    settings.SetWord(339, " has no recordings. Delete it?");
    // No callback is passed here, so the question comes up as a message box. Its text is the
    // logger's name followed by word 339, its caption is word 249, and the second argument is the
    // scripted answer.
    messages.expectMessage("1001 has no recordings. Delete it?", tw::ui::IDNO);
    const IdentityChange change = ChangeLoggerIdentities(loggers, network, {{"1001", "2001"}});
    EXPECT_FALSE(change.loggersDeleted);
    EXPECT_NE(loggers.FindLogger("1001"), nullptr);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].caption, "Change Logger Identities");
    EXPECT_EQ(messages.shown()[0].buttons, tw::ui::MessageButtons::YesNo);
    EXPECT_EQ(messages.shown()[0].icon, tw::ui::MessageIcon::Question);
}

}
