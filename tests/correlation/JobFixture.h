#pragma once

#include "document/ModelTestSupport.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"

#include <QByteArray>
#include <QPointer>

#include <cstdint>
#include <vector>

class CBellvaneDoc;

namespace tw::test {

// A job for the correlation windows: settings with the words the windows
// show, scripted boxes, a folder that takes the exports, and a heap job
// document (a job deletes itself with its last window) closed at the end.
class CorrelationJobTest : public ::testing::Test
{
protected:
    static const QByteArray kKey;
    static constexpr int kSampleRate = 4800;

    CorrelationJobTest();
    ~CorrelationJobTest() override;

    // A logger with a recording under kKey (or `key`) of the samples.
    // Calibration range 512 and gain 1 with a recording gain of 1 make the
    // noise energy of a spread s exactly s / 512 * 1000.
    void AddLogger(const QByteArray& id, const std::vector<std::int16_t>& samples, quint16 calibrationRange = 512,
                   quint8 calibrationGain = 1, quint8 recordingGain = 1, const QByteArray& key = kKey);

    // +amplitude, -amplitude, ...: mean 0 and spread exactly `amplitude`.
    static std::vector<std::int16_t> Alternating(int count, std::int16_t amplitude);
    // A sine of the frequency at the sample rate, with a little fixed-seed
    // noise so that no spectrum bin is exactly zero.
    static std::vector<std::int16_t> Tone(int count, double hertz, double amplitude, unsigned seed = 1);

    ScopedModelSettings settings;
    ScriptedMessages messages;
    TempFolder folder;
    QPointer<CBellvaneDoc> job;
};

}
