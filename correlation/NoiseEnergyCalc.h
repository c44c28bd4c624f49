#pragma once

#include "document/FrequencyBand.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

class CRecording;
class CWordTable;

// The noise energy of one logger's recording: the spread of its pipe noise,
// scaled by the recording's gain and the logger's calibration so that loggers
// can be compared. Either one value per segment of the samples, or one value
// for a band of a source array (the recording's auto-spectrum).
class CNoiseEnergyCalc
{
public:
    enum Result {
        kDone = 0,
        kSegmentLongerThanRecording = 1,
        kSegmentSizeZero = 2,
        kOverlapNotSmallerThanSegment = 3,
        kNoCalibration = 4,
        kInvalidBand = 5,
    };

    // calibrationRange and calibrationGain are the logger header's
    // calibration word and byte. The source values, when given, replace the
    // recording's samples as the values read.
    CNoiseEnergyCalc(std::uint16_t calibrationRange, std::uint8_t calibrationGain,
                     std::shared_ptr<const CRecording> recording, const std::vector<float>* sourceValues = nullptr);

    // One value per segment of segmentSize samples, consecutive segments
    // sharing `overlap` samples. A failure leaves the results as they were.
    int CalcSegments(std::uint16_t segmentSize, std::uint16_t overlap);
    // One value for the values between the band's limits. Codes 0, 4 or 5;
    // a band reaching past the values available is refused with 5.
    int CalcBand(FrequencyBand band);

    // The smallest result; the largest float when there is none.
    float GetMinimum() const;
    // Word 663, line feed and carriage return, then the code's own text.
    QByteArray GetFailureText(int code, const CWordTable& words) const;

    // Mean of the values start ... end-1; 0 when end <= start.
    double Mean(std::uint32_t start, std::uint32_t end) const;
    // Population standard deviation of the values start ... end-1 about
    // `mean`; 0 when end <= start.
    double Deviation(std::uint32_t start, std::uint32_t end, float mean) const;

    const std::vector<float>& GetResults() const { return m_results; }
    std::uint32_t GetSegmentCount() const { return m_segmentCount; }
    std::uint16_t GetSegmentSize() const { return m_segmentSize; }
    std::uint16_t GetOverlap() const { return m_overlap; }
    float GetK() const { return m_k; }
    std::uint16_t GetCalibrationRange() const { return m_calibrationRange; }
    std::uint8_t GetCalibrationGain() const { return m_calibrationGain; }
    const std::shared_ptr<const CRecording>& GetRecording() const { return m_recording; }

private:
    bool HasCalibration() const;
    std::uint8_t RecordingGain() const;
    std::uint32_t RecordingSampleCount() const;
    std::size_t ValueCount() const;
    double Value(std::size_t index) const;
    float Scaled(double spread) const;

    std::uint16_t m_segmentSize = 0;
    std::uint16_t m_overlap = 0;
    std::uint32_t m_segmentCount = 0;
    float m_k = 0.0f;
    std::uint16_t m_calibrationRange = 0;
    std::uint8_t m_calibrationGain = 0;
    std::shared_ptr<const CRecording> m_recording;
    std::vector<float> m_sourceValues;
    std::vector<float> m_results;
};
