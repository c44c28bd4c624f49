#include "FormatTestSupport.h"

#include "common/WordFile.h"
#include "document/PipeNetwork.h"
#include "document/RecordingTextFile.h"
#include "document/TextExports.h"
#include "document/TopographyTextFile.h"
#include "document/WaveFile.h"
#include "platform/text/SafeSave.h"

#include <QDir>

#include <functional>

namespace {

using namespace tw::document;
using tw::test::FormatTest;

const QByteArray kKey = "Mar 05 2009, 02:15:00PM";
const QByteArray kOldContents = "what was there before\r\n";

struct Output
{
    const char* name;
    QString fileName;
    // The box a failed write shows, if any.
    const char* message;
    std::function<bool(const QString& path)> write;
};

class TextOutputFault : public FormatTest
{
protected:
    TextOutputFault()
    {
        Logger("1001").SetRecording(kKey, MakeRecording({1, 2, 3}, 1));
        PipeRecord pipe;
        pipe.endA = PipeEnd(QByteArray("1001"));
        pipe.endB = PipeEnd(qint16(0));
        pipe.length = 12;
        network.AddPipe(pipe);
    }
    ~TextOutputFault() override { tw::text::setWriteFault(std::nullopt); }

    QList<Output> Outputs()
    {
        WordFileHeader header;
        BuildWordFileHeader(header, "English");
        const std::vector<qint16> samples(400, 7);
        WaveFormat format;
        format.channels = 1;
        format.samplesPerSecond = 4800;
        format.bitsPerSample = 16;
        format.blockAlign = 2;
        format.averageBytesPerSecond = 9600;
        return {
            {"topography", "layout.twt", "Cannot write the file",
             [this](const QString& path) { return WriteTopographyFile(loggers, network, path); }},
            {"recording text", "job.twr", "Cannot write the file",
             [this](const QString& path) { return WriteRecordingFile(loggers, kKey, path); }},
            {"counter export, appended to", QString::fromLatin1(kLoggerCounterFileName), nullptr,
             [this](const QString&) { return WriteLoggerCounterTable(loggers); }},
            {"word file", "words.eng", nullptr,
             [header](const QString& path) {
                 return WriteWordFile(path, header, {{"W0001", "Hello"}, {"W0002", "again"}});
             }},
            {"WAV file", "sound.wav", nullptr,
             [samples, format](const QString& path) {
                 return WriteWaveFile(path, quint32(2 * samples.size()), quint32(samples.size()), format,
                                      samples.data());
             }},
        };
    }

    CPipeNetwork network;
};

// A full disk met by any write, or only by the flush that ends the file:
// the writer says it failed, the old file is still whole and no part of the
// new one is left beside it.
TEST_F(TextOutputFault, AWriteOrFlushThatFailsLeavesTheOldFileWhole)
{
    // The export folder is the current one: this test's own folder.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const tw::text::WriteFault faults[] = {{40, false}, {0, false}, {-1, true}};
    for (const Output& output : Outputs()) {
        SCOPED_TRACE(output.name);
        const QString path = folder.filePath(output.fileName);
        ASSERT_TRUE(output.write(path)) << "without a fault it is written";
        for (const tw::text::WriteFault& fault : faults) {
            SCOPED_TRACE(fault.bytesBeforeFailure);
            folder.write(output.fileName, kOldContents);
            if (output.message)
                messages.expectMessage(output.message);
            tw::text::setWriteFault(fault);
            EXPECT_FALSE(output.write(path));
            tw::text::setWriteFault(std::nullopt);
            EXPECT_TRUE(messages.allShown());
            EXPECT_EQ(folder.read(output.fileName), kOldContents);
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{output.fileName});
        }
        QFile::remove(path);
    }
}

}
