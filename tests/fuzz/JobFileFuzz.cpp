// Job files: whatever opens saves, and the saved job opens again with the
// same loggers, recordings and pipes.

#include "FuzzSupport.h"

#include "document/ChunkFile.h"
#include "document/LoggerData.h"
#include "document/Recording.h"
#include "document/ui/BellvaneDoc.h"

namespace {

// Database velocities would be looked up in tables a fuzzer has no use for.
void KeepTypedVelocities(CBellvaneDoc& job)
{
    // Call this on a new document before it opens, saves or is given pipes, as is done for each
    // one here.
    job.GetPipeNetwork().SetVelocitySource(nullptr);
}

}

// Gives two seeds: a job just constructed, and one with two loggers, their recordings, two pipes,
// a join, comments, a background and a note.
std::vector<QByteArray> FuzzSeeds()
{
    // Both this and TW_FUZZ_INITIALIZE call SetUp, which acts once a process, so the scratch
    // folder is there whichever of them runs first.
    tw::fuzz::SetUp();
    std::vector<QByteArray> seeds;
    {
        CBellvaneDoc empty;
        KeepTypedVelocities(empty);
        tw::fuzz::Check(empty.OnSaveDocument(tw::fuzz::ScratchPath(QStringLiteral("empty.twd"))));
        seeds.push_back(tw::fuzz::ReadFile(tw::fuzz::ScratchPath(QStringLiteral("empty.twd"))));
    }
    CBellvaneDoc job;
    KeepTypedVelocities(job);
    for (const char* id : {"12", "3"}) {
        CLoggerData* logger = nullptr;
        job.GetLoggerMap().GetOrAddLogger(id, logger);
        logger->header.loggerId = id;
        // Gives the seed both layouts: 3 for logger "3" and 0 for logger "12".
        logger->headerLayout = id[0] == '3' ? 3 : 0;
        logger->onLayout = 1;
        logger->temperatureLog.samples.assign(CTemperatureLog::kSamples, 9.5f);
        // Logger 3's recording is long enough for its samples to be read as
        // a large chunk, the other's short enough for a small one.
        std::vector<qint16> samples{1, -2, 3, -4};
        if (id[0] == '3') {
            // 33001 samples of two bytes are 66002 bytes, more than a 16-bit count can hold,
            // against 8 bytes for the other logger. The loop then overwrites the first four values
            // too, with a pattern running from -3 to 3.
            samples.resize(33001);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = qint16(int(i % 7) - 3);
        }
        CRecordingParams params;
        // Taken after the resize, so that the count agrees with the vector: 4 for logger "12",
        // 33001 for logger "3".
        params.recordingSamples = quint32(samples.size());
        params.sampleFrequency = 4800;
        params.softwareClockStart = QDateTime(QDate(2026, 3, 5), QTime(2, 0));
        params.rtcStart = params.softwareClockStart;
        logger->SetRecording("Mar 05 2026, 02:00:00AM",
                             std::make_shared<CRecording>(samples, params, CClockSyncRecord()));
    }
    CPipeNetwork& network = job.GetPipeNetwork();
    network.joins[1] = CLayoutPoint{10, 20};
    PipeRecord pipe;
    // An end built from a QByteArray names a logger, one built from a qint16 names a join. The two
    // pipes therefore run from "12" to join 1 and from "3" to join 1.
    pipe.endA = PipeEnd(QByteArray("12"));
    pipe.endB = PipeEnd(qint16(1));
    pipe.length = 80;
    pipe.soundVelocity = 1200;
    pipe.velocityFromDatabase = 0;
    network.AddPipe(pipe);
    pipe.endA = PipeEnd(QByteArray("3"));
    network.AddPipe(pipe);
    network.textComments.append(TextComment{5, 6, "Valve", 0, {}, {}});
    network.textComments.append(TextComment{7, 8, "Hydrant", 90, {}, {}});
    network.SetBackground(1, "map.png", 100, 100);
    job.EnsureNotePad().SetText("Dig here");
    tw::fuzz::Check(job.OnSaveDocument(tw::fuzz::ScratchPath(QStringLiteral("job.twd"))));
    seeds.push_back(tw::fuzz::ReadFile(tw::fuzz::ScratchPath(QStringLiteral("job.twd"))));
    return seeds;
}

TW_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = tw::fuzz::ScratchPath(QStringLiteral("input.twd"));
    const QString saved = tw::fuzz::ScratchPath(QStringLiteral("saved.twd"));
    tw::fuzz::WriteFile(input, data, size);
    CBellvaneDoc job;
    KeepTypedVelocities(job);
    // Refusing a file is a normal outcome for arbitrary bytes, so it ends the run without a
    // complaint. Past this point a failure aborts.
    if (!job.OnOpenDocument(input))
        return 0;
    tw::fuzz::Check(job.OnSaveDocument(saved));
    // A second document, so that nothing left in memory by the first open can stand in for
    // something the save dropped.
    CBellvaneDoc again;
    KeepTypedVelocities(again);
    tw::fuzz::Check(again.OnOpenDocument(saved));
    // Loggers and pipes are compared by number, recordings by their keys.
    tw::fuzz::Check(again.GetLoggerMap().GetCount() == job.GetLoggerMap().GetCount());
    tw::fuzz::Check(again.GetPipeNetwork().pipes.size() == job.GetPipeNetwork().pipes.size());
    tw::fuzz::Check(again.GetLoggerMap().CollectRecordingKeys() == job.GetLoggerMap().CollectRecordingKeys());
    return 0;
}
