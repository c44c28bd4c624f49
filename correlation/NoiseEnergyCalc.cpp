/*
 * Turns the spread of a run of values into a calibrated noise level: their standard deviation,
 * divided by a factor built from the recording's gain and the ratio K. The constructor fixes K and
 * the value source; CalcSegments() and CalcBand() then check their arguments before replacing the
 * stored results through Mean(), Deviation() and Scaled(). Both write the same result list, so a
 * success discards what the other left there.
 */
#include "correlation/NoiseEnergyCalc.h"

#include "common/WordTable.h"
#include "document/Recording.h"
#include "platform/text/CheckedFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Full scale of the logger's converter as the calibration sees it.
constexpr double kFullScale = 512.0;
// The auto-spectrum holds 2048 values over 0 ... 2400 Hz.
constexpr double kValuesPerHertz = 2048.0 / 2400.0;

}

CNoiseEnergyCalc::CNoiseEnergyCalc(std::uint16_t calibrationRange, std::uint8_t calibrationGain,
                                   std::shared_ptr<const CRecording> recording,
                                   const std::vector<float>* sourceValues)
    : m_calibrationRange(calibrationRange), m_calibrationGain(calibrationGain), m_recording(std::move(recording))
{
    // Copied, so the caller's array need not outlive this object. An empty array counts as none,
    // and the samples are read instead.
    if (sourceValues)
        m_sourceValues = *sourceValues;
    // K is the range over 512 / gain: range 256 with gain 2 gives 256 / 256 = 1. With either gain
    // at 0 it stays 0, which HasCalibration() takes as no calibration.
    if (calibrationGain != 0 && RecordingGain() != 0)
        m_k = float(calibrationRange / (kFullScale / calibrationGain));
}

std::uint8_t CNoiseEnergyCalc::RecordingGain() const
{
    return m_recording ? m_recording->params.firstStageGain : 0;
}

std::uint32_t CNoiseEnergyCalc::RecordingSampleCount() const
{
    return m_recording ? m_recording->params.recordingSamples : 0;
}

bool CNoiseEnergyCalc::HasCalibration() const
{
    // A calibration range of 0 also makes K 0. Passing this test keeps both divisors in Scaled()
    // away from zero.
    return m_k != 0.0f && m_calibrationGain != 0 && RecordingGain() != 0;
}

std::size_t CNoiseEnergyCalc::ValueCount() const
{
    if (!m_sourceValues.empty())
        return m_sourceValues.size();
    return m_recording ? m_recording->GetSamples().size() : 0;
}

double CNoiseEnergyCalc::Value(std::size_t index) const
{
    if (!m_sourceValues.empty())
        return m_sourceValues.at(index);
    return m_recording->GetSamples().at(index);
}

// s / ((512 / G) * K) * 1000 in this order, K already rounded to a float:
// stored values depend on it to the last bit.
float CNoiseEnergyCalc::Scaled(double spread) const
{
    // With gain 2, K = 1 and a spread of 64 this is 64 / 256 * 1000 = 250.
    return float(spread / ((kFullScale / RecordingGain()) * double(m_k)) * 1000.0);
}

int CNoiseEnergyCalc::CalcSegments(std::uint16_t segmentSize, std::uint16_t overlap)
{
    // Stored before the checks, so a refused call still changes the reported size and overlap,
    // though not the results.
    m_segmentSize = segmentSize;
    m_overlap = overlap;
    const std::uint64_t sampleCount = RecordingSampleCount();
    if (segmentSize > sampleCount)
        return kSegmentLongerThanRecording;
    if (segmentSize == 0)
        return kSegmentSizeZero;
    // The loop below advances by segmentSize - overlap, which must be positive for it to end.
    if (overlap >= segmentSize)
        return kOverlapNotSmallerThanSegment;
    if (!HasCalibration())
        return kNoCalibration;

    m_results.clear();
    m_segmentCount = 0;
    // A header whose sample count exceeds the values held never makes the
    // segments read past them.
    const std::uint64_t usable = std::min<std::uint64_t>(sampleCount, ValueCount());
    // With 1000 usable values, size 400 and overlap 100, segments start at 0, 300 and 600; one at
    // 900 would not fit, so the tail gets no result of its own.
    for (std::uint64_t start = 0; start + segmentSize <= usable; start += segmentSize - overlap) {
        const auto first = std::uint32_t(start);
        const auto mean = float(Mean(first, first + segmentSize));
        m_results.push_back(Scaled(Deviation(first, first + segmentSize, mean)));
        ++m_segmentCount;
    }
    return kDone;
}

int CNoiseEnergyCalc::CalcBand(FrequencyBand band)
{
    if (!band.IsValid())
        return kInvalidBand;
    if (!HasCalibration())
        return kNoCalibration;
    // Limits are cut down to whole indexes, the upper one exclusive: 100 to 1000 Hz gives 85 and
    // 853, so values 85 ... 852 are read. If both limits fall on one index, the result is 0.
    const auto first = std::uint32_t(std::trunc(band.low * kValuesPerHertz));
    const auto end = std::uint32_t(std::trunc(band.high * kValuesPerHertz));
    if (end > ValueCount())
        return kInvalidBand;

    m_results.clear();
    const auto mean = float(Mean(first, end));
    m_results.push_back(Scaled(Deviation(first, end, mean)));
    return kDone;
}

float CNoiseEnergyCalc::GetMinimum() const
{
    if (m_results.empty())
        return std::numeric_limits<float>::max();
    return *std::min_element(m_results.begin(), m_results.end());
}

QByteArray CNoiseEnergyCalc::GetFailureText(int code, const CWordTable& words) const
{
    QByteArray text = words.GetString(663) + "\n\r";
    switch (code) {
    case kSegmentLongerThanRecording:
        text += tw::text::formatChecked(words.GetString(664), {RecordingSampleCount()});
        break;
    case kSegmentSizeZero:
        text += words.GetString(665);
        break;
    case kOverlapNotSmallerThanSegment:
        text += words.GetString(666);
        break;
    case kNoCalibration:
        text += words.GetString(667);
        break;
    // Other codes, kInvalidBand among them, yield the heading alone.
    default:
        break;
    }
    return text;
}

// Sums in extended precision: a segment of a loud recording sums tens of
// thousands of squares of 16-bit values.
double CNoiseEnergyCalc::Mean(std::uint32_t start, std::uint32_t end) const
{
    // Also keeps the unsigned end - start from wrapping or being a zero divisor.
    if (end <= start)
        return 0.0;
    long double sum = 0.0L;
    for (std::uint32_t i = start; i < end; ++i)
        sum += Value(i);
    return double(sum / (end - start));
}

double CNoiseEnergyCalc::Deviation(std::uint32_t start, std::uint32_t end, float mean) const
{
    if (end <= start)
        return 0.0;
    long double sum = 0.0L;
    for (std::uint32_t i = start; i < end; ++i) {
        const long double difference = Value(i) - mean;
        sum += difference * difference;
    }
    return double(std::sqrt(sum / (end - start)));
}
