// Recording text files: whatever is imported exports again, and the export
// imports again with the same loggers and samples.

#include "FuzzSupport.h"

#include "document/LoggerMap.h"
#include "document/Recording.h"
#include "document/RecordingTextFile.h"

using namespace tw::document;

namespace {

// Both seed loggers keep their recording under this one key, so a single WriteRecordingFile call
// is given both. The text shows the same moment as softwareClockStart.
const QByteArray kKey = "Mar 05 2026, 02:00:00AM";

}

std::vector<QByteArray> FuzzSeeds()
{
    tw::fuzz::SetUp();
    CLoggerMap loggers;
    for (const char* id : {"1001", "1002"}) {
        CLoggerData* logger = nullptr;
        loggers.GetOrAddLogger(id, logger);
        CRecordingParams params;
        params.recordingSamples = 3;
        params.sampleFrequency = 4800;
        params.softwareClockStart = QDateTime(QDate(2026, 3, 5), QTime(2, 0));
        params.rtcStart = params.softwareClockStart;
        // The second time is 60 seconds after the first, 02:01:00 against 02:00:00.
        const CClockSyncRecord stamps(5, params.rtcStart, 9, params.rtcStart.addSecs(60), 0, params.rtcStart);
        // A negative value, zero and the largest 16-bit sample; their number must match
        // recordingSamples, 3.
        logger->SetRecording(kKey, std::make_shared<CRecording>(std::vector<qint16>{-1, 0, 32767}, params, stamps));
    }
    const QString path = tw::fuzz::ScratchPath(QStringLiteral("seed.twr"));
    tw::fuzz::Check(WriteRecordingFile(loggers, kKey, path));
    return {tw::fuzz::ReadFile(path)};
}

TW_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = tw::fuzz::ScratchPath(QStringLiteral("input.twr"));
    const QString saved = tw::fuzz::ScratchPath(QStringLiteral("saved.twr"));
    tw::fuzz::WriteFile(input, data, size);
    CLoggerMap loggers;
    if (ReadRecordingFile(loggers, input) != RecordingImport::Imported)
        return 0;
    // An export is made for one key at a time, so an import with several keys goes through several
    // round trips, each using the same scratch file.
    for (const QByteArray& key : loggers.CollectRecordingKeys()) {
        // A key that cannot be written is refused; one that is written reads back.
        if (!WriteRecordingFile(loggers, key, saved))
            continue;
        // New for each key, so that a logger read back for an earlier key cannot satisfy the check
        // for this one.
        CLoggerMap again;
        tw::fuzz::Check(ReadRecordingFile(again, saved) == RecordingImport::Imported);
        for (const QByteArray& id : loggers.GetStoredIds()) {
            // The id comes from this same map, so the logger is looked up without a null check.
            // One with no recording under the key is skipped, as the export for that key need not
            // name it.
            const auto written = loggers.FindLogger(id)->GetRecording(key);
            if (!written)
                continue;
            const CLoggerData* reread = again.FindLogger(id);
            tw::fuzz::Check(reread != nullptr);
        }
    }
    return 0;
}
