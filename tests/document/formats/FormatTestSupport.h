/*
 * Gives the file format tests a common base: message texts, scripted boxes, a temporary folder and
 * a map of loggers. A test builds recordings from a seed, hangs them on loggers by ID and passes
 * the map to the writer or reader under test. The values are fixed for a given seed, so tests can
 * compare files with literal text.
 */
#pragma once

#include "document/ModelTestSupport.h"
#include "document/LoggerMap.h"
#include "document/Recording.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tw::test {

// A test of the file formats: settings with the word texts of their boxes,
// scripted boxes, a folder for the files and a job's loggers.
class FormatTest : public ::testing::Test
{
protected:
    FormatTest()
    {
        // Tests pass these same texts to expectMessage, so a change here must be made there too.
        settings.SetWord(229, "Error");
        settings.SetWord(400, "Cannot write the file");
        settings.SetWord(401, "Cannot open the file");
        settings.SetWord(402, "Not a recording file");
        settings.SetWord(403, "Not a topography file");
    }

    static QDateTime Time(int day, int hour, int minute, int second = 0)
    {
        return CDataConvert::MakeLocalTime(2009, 3, day, hour, minute, second);
    }

    // A recording of the samples with header values that differ per `seed`.
    static std::shared_ptr<CRecording> MakeRecording(const std::vector<qint16>& samples, int seed)
    {
        // Seed 1 gives count value 1000000, notch filter 2, first stage gain 101 and sync counter
        // 5001. The seed is also the second of the RTC start, so it must stay within 0 to 59.
        CRecordingParams params;
        params.recordingNumber = static_cast<quint8>(seed);
        params.countValue = 1000000u * static_cast<quint32>(seed);
        params.softwareClockStart = Time(5, 14, 15);
        params.rtcStart = Time(5, 14, 15, seed);
        params.recordingSamples = static_cast<quint32>(samples.size());
        params.notchFilter = static_cast<quint8>(seed + 1);
        params.lowPassFilter = 9;
        params.sampleFrequency = 4800;
        params.firstStageGain = static_cast<quint8>(100 + seed);
        params.secondStageGain = 17;
        const CClockSyncRecord stamps(5000u + static_cast<quint32>(seed), Time(4, 0, 5), 9000u, Time(6, 11, 0, 59),
                                      params.countValue, params.softwareClockStart);
        return std::make_shared<CRecording>(samples, params, stamps);
    }

    // Adds the logger if the map lacks it, so a bare call is enough to put an empty one in the
    // job.
    CLoggerData& Logger(const QByteArray& id)
    {
        CLoggerData* logger = nullptr;
        loggers.GetOrAddLogger(id, logger);
        return *logger;
    }

    ScopedModelSettings settings;
    ScriptedMessages messages;
    TempFolder folder;
    CLoggerMap loggers;
};

}
