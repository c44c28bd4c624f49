#include "FormatTestSupport.h"

#include "common/AppSettings.h"
#include "common/DibData.h"
#include "common/PasswordFile.h"
#include "common/WordFile.h"
#include "document/PipeNetwork.h"
#include "document/RecordingTextFile.h"
#include "document/TextExports.h"
#include "document/TopographyTextFile.h"
#include "document/WaveFile.h"
#include "fixtures/FileSizeLimit.h"
#include "platform/text/GuardedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <functional>

#include <unistd.h>

namespace {

using namespace tw::document;
using tw::test::FormatTest;

const QByteArray kKey = "Mar 05 2009, 02:15:00PM";
const QByteArray kOldContents = "what was there before\r\n";
// Enough samples that the recording text is written out in several pieces
// before the end, as a large export is.
constexpr int kLongRecording = 30000;

struct Output
{
    const char* name;
    QString fileName;
    // The box a failed write shows, if any.
    const char* message;
    // Whether the write reports success.
    std::function<bool(const QString& path)> write;
    // What the file held before; kOldContents when empty.
    QByteArray oldContents = {};
};

class TextOutputFault : public FormatTest
{
protected:
    TextOutputFault()
    {
        Logger("1001").SetRecording(kKey, MakeRecording(std::vector<qint16>(kLongRecording, -12345), 1));
        Logger("1002").SetRecording(kKey, MakeRecording(std::vector<qint16>(kLongRecording, 7), 2));
        PipeRecord pipe;
        pipe.endA = PipeEnd(QByteArray("1001"));
        pipe.endB = PipeEnd(qint16(0));
        pipe.length = 12;
        network.AddPipe(pipe);
        settings.SetWord(CAppSettings::kWordConfigNotSaved, "The settings could not be saved in %s.");
    }

    QList<Output> Outputs()
    {
        WordFileHeader header;
        BuildWordFileHeader(header, "English");
        const std::vector<qint16> samples(40000, 7);
        // Made once: the derivation is slow on purpose.
        const QByteArray passwordField = password_file::HashPassword("pw");
        return {
            {"topography", "layout.twt", "Cannot write the file",
             [this](const QString& path) { return WriteTopographyFile(loggers, network, path); }},
            {"recording text", "job.twr", "Cannot write the file",
             [this](const QString& path) { return WriteRecordingFile(loggers, kKey, path); }},
            {"header table", "headers.txt", "Cannot write the file",
             [this](const QString& path) { return WriteRecordingHeaderTable(loggers, kKey, path); }},
            {"temperature table", "temperatures.txt", "Cannot write the file",
             [this](const QString& path) { return WriteTemperatureTable(loggers, path); }},
            {"counter export, appended to", QString::fromLatin1(kLoggerCounterFileName), nullptr,
             [this](const QString&) { return WriteLoggerCounterTable(loggers); }},
            {"counter report, appended to", QString::fromLatin1(kCounterReportFileName), nullptr,
             [this](const QString&) { return WriteCounterReport(loggers); }},
            {"word file", "words.eng", nullptr,
             [header](const QString& path) {
                 return WriteWordFile(path, header, {{"W0001", "Hello"}, {"W0002", "again"}});
             }},
            {"WAV file", "sound.wav", nullptr,
             [samples](const QString& path) {
                 return WriteWaveFile(path, quint32(2 * samples.size()), quint32(samples.size()),
                                      WaveFormat::Pcm16(1, 4800), samples.data());
             }},
            // The settings file tells of a failure by its box alone.
            {"settings file, repaired", "Tidewhirl.cfg", "could not be saved in",
             [this](const QString&) { return GetAppSettings()->SaveConfig() == 1 && messages.shown().isEmpty(); }},
            {"bitmap", "picture.bmp", nullptr,
             [](const QString& path) {
                 QImage picture(64, 48, QImage::Format_RGB32);
                 picture.fill(Qt::darkCyan);
                 CDibData bitmap;
                 return bitmap.CreateFromImage(picture) && bitmap.SaveBitmapFile(path);
             }},
            {"password file", "fenmor.pwd", nullptr,
             [passwordField](const QString& path) {
                 password_file::UserRecord user;
                 user.userName = "bert";
                 user.passwordField = passwordField;
                 return password_file::WriteUser(QFileInfo(path).path(), user);
             },
             PasswordFileOfAnna()},
        };
    }

    static QByteArray PasswordFileOfAnna()
    {
        password_file::UserRecord anna;
        anna.userName = "anna";
        anna.passwordField = "2$old";
        const password_file::RecordBytes record = anna.Encode();
        return password_file::BuildHeader(true) + QByteArray(record.data(), record.size());
    }

    // Runs the write in a child whose files cannot grow past `limit` bytes:
    // "written" or "refused", then the text of each box it showed.
    std::optional<QList<QByteArray>> WriteUnderLimit(const Output& output, const QString& path, qint64 limit)
    {
        const auto report = tw::test::RunWithFileSizeLimit(limit, [&] {
            // The parent judges the boxes from the report.
            messages.setFailureHandler([](const QString&) {});
            QByteArray outcome = output.write(path) ? "written" : "refused";
            for (const tw::ui::Message& shown : messages.shown())
                outcome += '\n' + shown.text.toUtf8();
            return outcome;
        });
        if (!report)
            return std::nullopt;
        return report->split('\n');
    }

    CPipeNetwork network;
};

// A disk that is full before the new file is whole, in the middle of it or
// only at its last bytes: the writer says it failed, the old file is still
// whole and no part of the new one is left beside it.
TEST_F(TextOutputFault, AWriteTheDiskRefusesLeavesTheOldFileWhole)
{
    // The export folder is the current one: this test's own folder.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    for (const Output& output : Outputs()) {
        SCOPED_TRACE(output.name);
        const QByteArray old = output.oldContents.isEmpty() ? kOldContents : output.oldContents;
        const QString path = folder.filePath(output.fileName);
        folder.write(output.fileName, old);
        ASSERT_TRUE(output.write(path)) << "without a limit it is written";
        const qint64 size = QFileInfo(path).size();
        ASSERT_GT(size, 1);
        for (const qint64 limit : {size - 1, size / 2, qint64(0)}) {
            SCOPED_TRACE(limit);
            folder.write(output.fileName, old);
            const auto report = WriteUnderLimit(output, path, limit);
            ASSERT_TRUE(report) << "the child ends normally";
            EXPECT_EQ(report->first(), "refused");
            if (output.message) {
                ASSERT_EQ(report->size(), 2);
                EXPECT_TRUE(report->at(1).contains(output.message)) << report->at(1).constData();
            } else {
                EXPECT_EQ(report->size(), 1);
            }
            EXPECT_EQ(folder.read(output.fileName), old);
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{output.fileName});
        }
        QFile::remove(path);
    }
}

// The same writes with room to spare go through, so the refusals above are
// the disk's and nothing else.
TEST_F(TextOutputFault, AWriteWithRoomToSpareIsWholeUnderTheLimit)
{
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    for (const Output& output : Outputs()) {
        SCOPED_TRACE(output.name);
        const QString path = folder.filePath(output.fileName);
        folder.write(output.fileName, output.oldContents.isEmpty() ? kOldContents : output.oldContents);
        const auto report = WriteUnderLimit(output, path, 4 * 1024 * 1024);
        ASSERT_TRUE(report) << "the child ends normally";
        EXPECT_EQ(*report, QList<QByteArray>{"written"});
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{output.fileName});
        QFile::remove(path);
    }
}

// Each writer led onto the open job's file by a link of its own file's name
// (the settings file, a counter file, an export) leaves the job as it was,
// says why where it has a box, and tells its caller it failed.
TEST_F(TextOutputFault, NoWriterReplacesTheOpenJob)
{
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const QByteArray job = "the job's own bytes";
    folder.write("job.twd", job);
    const tw::text::GuardedFile guard(folder.filePath("job.twd"));
    for (const Output& output : Outputs()) {
        SCOPED_TRACE(output.name);
        const QString path = folder.filePath(output.fileName);
        ASSERT_EQ(::symlink("job.twd", QFile::encodeName(path).constData()), 0);
        if (output.message)
            messages.expectMessage("it would take the place of the job file " + folder.filePath("job.twd"));
        EXPECT_FALSE(output.write(path));
        EXPECT_EQ(folder.read("job.twd"), job);
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        QFile::remove(path);
    }
}

}
