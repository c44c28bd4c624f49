#include "document/Recording.h"

#include "document/ModelServices.h"
#include "platform/text/CheckedFormat.h"


#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Counter ticks (4096 a second) to samples (4800 a second).
constexpr double kSamplesPerTick = 1.171875;
constexpr double kCounterTicksPerSecond = 4096;
constexpr int kWordOffsetPastEnd = 360;

// Early firmware started sampling late after the scheduled time; the number
// of samples it lost is known per version.
quint32 FirmwareCorrection(float version)
{
    const long hundredths = std::lround(static_cast<double>(version) * 100);
    if (hundredths <= 104)
        return 1143;
    if (hundredths == 105)
        return 860;
    return 0;
}

qint32 ClampToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    const double clamped = std::clamp(value, double {std::numeric_limits<qint32>::min()},
                                      double {std::numeric_limits<qint32>::max()});
    return static_cast<qint32>(clamped);
}

// Samples are ranged in blocks of a fixed length, which the compiler turns
// into vector minima and maxima.
constexpr size_t kRangeBlock = 2048;

void WidenRange(std::span<const qint16> samples, qint16& minimum, qint16& maximum)
{
    qint16 lowest = minimum;
    qint16 highest = maximum;
    const size_t whole = samples.size() - samples.size() % kRangeBlock;
    for (size_t start = 0; start < whole; start += kRangeBlock) {
        for (qint16 sample : samples.subspan(start).first<kRangeBlock>()) {
            lowest = std::min(lowest, sample);
            highest = std::max(highest, sample);
        }
    }
    for (qint16 sample : samples.subspan(whole)) {
        lowest = std::min(lowest, sample);
        highest = std::max(highest, sample);
    }
    minimum = lowest;
    maximum = highest;
}

quint16 ClampToUInt16(quint64 value)
{
    return static_cast<quint16>(std::min<quint64>(value, std::numeric_limits<quint16>::max()));
}

quint32 DeltaOrZero(bool (CClockSyncRecord::*delta)(quint32&) const, const CClockSyncRecord& stamps)
{
    quint32 value = 0;
    return (stamps.*delta)(value) ? value : 0;
}

}

CRecording::CRecording() = default;

CRecording::CRecording(std::span<const qint16> samples, const CRecordingParams& params,
                       const CClockSyncRecord& stamps)
    : params(params)
    , stamps(stamps)
{
    const size_t count = std::min<size_t>(samples.size(), params.recordingSamples);
    SetSamples(std::vector<qint16>(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count)));
}

void CRecording::Assign(const CRecording& other)
{
    params = other.params;
    stamps = other.stamps;
    syncStartOffset = other.syncStartOffset;
    commonUsableLength = other.commonUsableLength;
    m_samples = other.m_samples;
    ComputeRange();
}

void CRecording::SetSamples(std::vector<qint16> samples)
{
    m_samples = std::move(samples);
    params.recordingSamples = static_cast<quint32>(m_samples.size());
    ComputeRange();
}

void CRecording::ComputeRange()
{
    m_minimum = std::numeric_limits<qint16>::max();
    m_maximum = std::numeric_limits<qint16>::min();
    WidenRange(m_samples, m_minimum, m_maximum);
}

quint32 CRecording::GetSyncReadDelta() const
{
    return DeltaOrZero(&CClockSyncRecord::GetSyncReadDelta, stamps);
}

quint32 CRecording::GetSyncCounterDifference() const
{
    quint32 difference = stamps.syncCounter - stamps.readSyncCounter;
    if (stamps.syncCounter <= stamps.readSyncCounter)
        --difference;
    return difference;
}

// With G the gain byte, the amplifier's setting is g = G / 255 x 100 percent.
// One stage amplifies 100 / g + 1 = 255 / G + 1 times; two stages
// (180 / g2 + 1) x (1000 / g1 + 1) = (459 + G2)(2550 + G1) / (G1 G2) times.
// The exact integer forms avoid rounding a whole number just below itself.
quint16 CRecording::GetGainFactorSingleStage() const
{
    const quint32 gain = params.firstStageGain;
    if (gain == 0)
        return 1;
    return ClampToUInt16(255 / gain + 1);
}

quint16 CRecording::GetGainFactorTwoStage() const
{
    const quint64 first = params.firstStageGain;
    const quint64 second = params.secondStageGain;
    if (first == 0 || second == 0)
        return 1;
    return ClampToUInt16((459 + second) * (2550 + first) / (first * second));
}

// The logger's counter and the PC's clock were compared twice (at
// synchronisation and at read-back), which gives each logger's counter rate
// against the reference logger's. The reference's delay to its recording
// start, scaled by that ratio, is where this logger's recording start should
// lie; the difference to where it does lie is the offset.
quint32 CRecording::ComputeSyncOffset(const CClockSyncRecord& referenceStamps, float /*referenceVersion*/,
                                      float ownVersion, const QByteArray& referenceLoggerId, QByteArray* message)
{
    const quint32 ownSyncRead = GetSyncReadDelta();
    const quint32 ownThird = DeltaOrZero(&CClockSyncRecord::GetThirdStampDelta, stamps);
    const quint32 referenceSyncRead = DeltaOrZero(&CClockSyncRecord::GetSyncReadDelta, referenceStamps);
    const quint32 referenceThird = DeltaOrZero(&CClockSyncRecord::GetThirdStampDelta, referenceStamps);

    // Imported and hand-made recordings have no synchronisation: their
    // counters run at the reference's rate.
    const double clockRatio = referenceSyncRead == 0 ? 1.0 : static_cast<double>(ownSyncRead) / referenceSyncRead;
    const qint32 expectedThird = ClampToInt32(clockRatio * referenceThird);
    const qint64 ticks = std::abs(qint64 {expectedThird} - qint64 {ownThird});
    const auto offset = static_cast<quint64>(static_cast<double>(ticks) * kSamplesPerTick);
    const quint64 corrected = offset + FirmwareCorrection(ownVersion);

    const quint32 samples = static_cast<quint32>(m_samples.size());
    if (corrected >= samples) {
        syncStartOffset = 0;
        const QByteArray text = tw::text::formatChecked(tw::document::WordText(kWordOffsetPastEnd),
                                                        {FormatDateText(params.softwareClockStart), referenceLoggerId});
        if (message)
            *message = text;
        else
            tw::document::ShowModelMessage(text);
    } else {
        syncStartOffset = static_cast<quint32>(corrected);
    }
    return samples - syncStartOffset;
}

QByteArray CRecording::FormatClockDrift(const CRecording& reference) const
{
    // Wrapped 32-bit difference read as signed: drift may go either way.
    const auto counterDifference =
        static_cast<qint32>(GetSyncCounterDifference() - reference.GetSyncCounterDifference());
    const qint64 referenceSpan = reference.stamps.syncTime.secsTo(reference.stamps.readSyncTime);
    const double seconds = referenceSpan == 0 ? 0.0
                                              : static_cast<double>(counterDifference) * 86400 / static_cast<double>(referenceSpan)
                                                    / kCounterTicksPerSecond;
    return tw::document::FormatC("%ld - (%.4f Seconds)", long {counterDifference}, seconds);
}
