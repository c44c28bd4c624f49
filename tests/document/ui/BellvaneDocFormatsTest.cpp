/*
 * Drives the import and export of files through the document class, and checks what the user is
 * told and whether the job counts as modified. Each test works in a folder of its own; file
 * choices and message boxes are scripted beforehand in the order they will come up. Imports must
 * mark the job modified only when something was taken in, and exports must leave it as it was. The
 * last tests cover exports that cannot go where the user pointed them, among them one aimed at the
 * job file itself.
 */
#include "document/ui/BellvaneDoc.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "document/RecordingTextFile.h"
#include "document/WaveFile.h"
#include "platform/settings/MemoryRegistry.h"

#include "../PipeDatabaseFixture.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Imported recordings have no clock stamps and line up by the firmware's
// start-up delay alone (1143 samples); these keep a usable length after it.
constexpr int kSamples = 2000;

struct JobFormatsTest : ::testing::Test
{
    // A topography read asks the materials tables which velocities are
    // theirs: the tables of the test's own data source, not the user's.
    tw::test::ScopedPipeDatabase database;
    // Declared before settings, which is built on it and must be destroyed first.
    tw::settings::MemoryRegistry registry;
    CAppSettings settings {registry};
    tw::test::TempFolder folder;
    tw::test::ScriptedMessages messages;
    CBellvaneDoc job;

    JobFormatsTest()
    {
        // The settings are reached through a global pointer, which the destructor clears before
        // the object it points to is gone.
        SetAppSettings(&settings);
        settings.automaticallySaveAfterMajorOperations = 0;
        // The messages are looked up in the word table by number, so the texts the tests expect
        // are set here. In 725 the first %s is the chosen file and the second the job file.
        GetWordTable()->SetString(229, "Error");
        GetWordTable()->SetString(401, "Cannot open the file");
        GetWordTable()->SetString(402, "Not a recording file");
        GetWordTable()->SetString(403, "Not a topography file");
        GetWordTable()->SetString(725, "The file %s would take the place of the job file %s itself: nothing is written.");
    }
    ~JobFormatsTest() override { SetAppSettings(nullptr); }

    static std::vector<qint16> Samples()
    {
        std::vector<qint16> samples;
        // 37 and 2000 share no factor, so the 2000 samples are all different and run from -1000 to
        // 999. A lost or shifted sample would therefore show in a comparison.
        for (int i = 0; i < kSamples; ++i)
            samples.push_back(static_cast<qint16>((i * 37) % 2000 - 1000));
        return samples;
    }

    std::shared_ptr<const CRecording> Recording(const QByteArray& id, const QByteArray& key) const
    {
        // The cast is needed because this helper is const and GetLoggerMap is called on a job that
        // is not. An unknown logger gives null, so a test can assert on the result.
        const CLoggerData* logger = const_cast<CBellvaneDoc&>(job).GetLoggerMap().FindLogger(id);
        return logger ? logger->GetRecording(key) : nullptr;
    }
};

TEST_F(JobFormatsTest, RecordingFileImportMarksTheJobModified)
{
    const QByteArray key = "Mar 05 2009, 02:15:00PM";
    CLoggerMap other;
    CLoggerData* logger = nullptr;
    other.GetOrAddLogger("1001", logger);
    CRecordingParams params;
    params.recordingSamples = kSamples;
    params.sampleFrequency = 4800;
    // The file is made from a separate logger map, so whatever the job holds afterwards can only
    // have come through the import.
    logger->SetRecording(key, std::make_shared<CRecording>(Samples(), params, CClockSyncRecord()));
    ASSERT_TRUE(tw::document::WriteRecordingFile(other, key, folder.filePath("in.twr")));
    folder.write("bad.twr", "[FileType]\nsomething else\n");

    messages.expectMessage("Not a recording file");
    // True here, although nothing is imported: the result says that the file could be opened, and
    // the missing file below gives false. ReadTopographyFile differs and returns false for a bad
    // format.
    EXPECT_TRUE(job.ReadRecordingFile(folder.filePath("bad.twr")));
    EXPECT_FALSE(job.IsModified());
    messages.expectMessage("Cannot open the file");
    EXPECT_FALSE(job.ReadRecordingFile(folder.filePath("none.twr")));

    EXPECT_TRUE(job.ReadRecordingFile(folder.filePath("in.twr")));
    EXPECT_TRUE(job.IsModified());
    ASSERT_NE(Recording("1001", key), nullptr);
    EXPECT_EQ(Recording("1001", key)->GetSamples(), Samples());
    // 2000 - 1143 = 857 samples are left after the start-up delay.
    EXPECT_EQ(Recording("1001", key)->commonUsableLength, kSamples - 1143u);
}

TEST_F(JobFormatsTest, WaveAndDataFileImportsAreSynchronisedAndMarkTheJobModified)
{
    const std::vector<qint16> samples = Samples();
    // The data length is in bytes, two per sample, while the next argument counts samples.
    ASSERT_TRUE(WriteWaveFile(folder.filePath("in.wav"), kSamples * 2, kSamples, WaveFormat::Pcm16(1, 4800),
                              samples.data()));
    ASSERT_TRUE(job.ImportWaveFile(folder.filePath("in.wav")));
    EXPECT_TRUE(job.IsModified());
    const QList<QByteArray> keys = job.GetLoggerMap().FindLogger("WavLog1")->GetRecordingKeys();
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(Recording("WavLog1", keys[0])->commonUsableLength, kSamples - 1143u);

    // Two heading lines, then one line per sample with date, time and value. The dates in the rows
    // are the same throughout; the start of the recording is passed to the import instead.
    QByteArray text = "heading\r\nheading\r\n";
    for (qint16 sample : samples)
        text += "01/01/2001 00:00:00 " + QByteArray::number(sample) + "\r\n";
    folder.write("plain.dat", text);
    const QDateTime start = CDataConvert::MakeLocalTime(2009, 3, 8, 10, 0, 0);
    const QByteArray key = CDataConvert::FormatDateText(start);
    ASSERT_TRUE(job.ImportDataFile(folder.filePath("plain.dat"), "42", key, 4800, start));
    EXPECT_EQ(Recording("42", key)->GetSamples(), samples);
    EXPECT_EQ(Recording("42", key)->commonUsableLength, kSamples - 1143u);
}

TEST_F(JobFormatsTest, TopographyCommandsAskForTheFile)
{
    job.GetPipeNetwork().joins[4] = CLayoutPoint {1, 2};
    // The name is chosen without an extension, and the save must add ".twt".
    messages.expectFileChoice(tw::ui::FileRequest::SaveFile, folder.filePath("layout"));
    EXPECT_TRUE(job.OnCommand(CBellvaneDoc::kCommandSaveTopography));
    ASSERT_TRUE(QFile::exists(folder.filePath("layout.twt")));
    // Saving the layout to a file of its own does not touch the job. This also shows that adding a
    // join directly, as above, does not mark it.
    EXPECT_FALSE(job.IsModified());

    // Join 5 is not in the saved file. The load replaces the layout instead of adding to it, so
    // only join 4 is left.
    job.GetPipeNetwork().joins[5] = CLayoutPoint {3, 4};
    messages.expectFileChoice(tw::ui::FileRequest::OpenFile, folder.filePath("layout.twt"));
    EXPECT_TRUE(job.OnCommand(CBellvaneDoc::kCommandLoadTopography));
    EXPECT_EQ(job.GetPipeNetwork().joins.GetCount(), 1);
    EXPECT_TRUE(job.IsModified());

    messages.expectFileChoice(tw::ui::FileRequest::SaveFile, folder.filePath("temperatures.txt"));
    EXPECT_TRUE(job.OnCommand(CBellvaneDoc::kCommandExportTemperatureTable));
    EXPECT_TRUE(QFile::exists(folder.filePath("temperatures.txt")));
}

TEST_F(JobFormatsTest, HalfBadTopographyLeavesTheJobUnmodified)
{
    // The logger section is good, but the file ends before the join section. Logger 1 has been
    // read by then and must still not reach the job.
    folder.write("bad.twt", "[FileType]\nTidewhirl Topography File (ASCII)\n[Version]\n2\n[VeduvUdegers]\nID,X,Y\n1,2,3\n");
    messages.expectMessage("Not a topography file");
    EXPECT_FALSE(job.ReadTopographyFile(folder.filePath("bad.twt")));
    EXPECT_FALSE(job.IsModified());
    EXPECT_EQ(job.GetLoggerMap().GetCount(), 0);
}

}

// Each export that asks for its file's name: given a link to the job file,
// or the job file itself, it says why it writes nothing, and the job stays.
TEST_F(JobFormatsTest, AnExportChosenOntoTheJobFileIsRefusedAndTheJobKept)
{
    GetWordTable()->SetString(400, "Cannot write the file");
    const QByteArray key = "Mar 05 2009, 02:15:00PM";
    CLoggerData* logger = nullptr;
    job.GetLoggerMap().GetOrAddLogger("1001", logger);
    logger->SetRecording(key, std::make_shared<CRecording>(Samples(), CRecordingParams(), CClockSyncRecord()));
    const QString jobPath = folder.filePath("job.twd");
    ASSERT_TRUE(job.DoSave(jobPath));
    const QByteArray saved = folder.read("job.twd");
    // If the saved file were empty, the comparisons below would prove little.
    ASSERT_FALSE(saved.isEmpty());
    // One link is relative and the other holds the full path, so the check has to follow both
    // forms to the job file.
    ASSERT_TRUE(QFile::link("job.twd", folder.filePath("job.twt")));
    ASSERT_TRUE(QFile::link(jobPath, folder.filePath("job.txt")));

    const std::vector<std::pair<QString, std::function<bool()>>> exports = {
        {"job.twt", [this] { return job.OnCommand(CBellvaneDoc::kCommandSaveTopography); }},
        {"job.txt", [this] { return job.OnCommand(CBellvaneDoc::kCommandExportTemperatureTable); }},
        {"job.txt", [this, key] { return job.ExportRecordingHeaders(key); }},
        {"job.twd", [this, key] { return job.ExportRecordingFile(key); }},
    };
    // The result of the export is not looked at; what counts is the message, the bytes of the job
    // file and the link.
    for (const auto& [chosen, run] : exports) {
        SCOPED_TRACE(chosen.toStdString());
        messages.expectFileChoice(tw::ui::FileRequest::SaveFile, folder.filePath(chosen))
            .expectMessage("would take the place of the job file " + jobPath);
        run();
        EXPECT_EQ(folder.read("job.twd"), saved);
        // An export that put a new file in place of the link would leave the job's bytes intact,
        // so the link itself is checked too. The last row names the job file directly and has no
        // link.
        EXPECT_TRUE(QFileInfo(folder.filePath(chosen)).isSymLink() || chosen == "job.twd");
    }
}

// A file the system refuses is named in the box with the system's reason.
TEST_F(JobFormatsTest, AnExportTheSystemRefusesIsNamedWithTheReason)
{
    GetWordTable()->SetString(400, "Cannot write the file");
    // A directory under the chosen name makes the system refuse to open it for writing, and its
    // reason ends the message.
    ASSERT_TRUE(QDir(folder.path()).mkdir("layout.twt"));
    messages.expectFileChoice(tw::ui::FileRequest::SaveFile, folder.filePath("layout.twt"))
        .expectMessage("Cannot write the file " + folder.filePath("layout.twt") + ": Is a directory");
    job.OnCommand(CBellvaneDoc::kCommandSaveTopography);
    EXPECT_TRUE(QFileInfo(folder.filePath("layout.twt")).isDir());
}
