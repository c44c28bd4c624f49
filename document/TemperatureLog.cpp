#include "document/TemperatureLog.h"

#include "document/LoggerHeader.h"

#include <algorithm>
#include <cmath>

namespace {

// Steinhart-Hart coefficients of the loggers' thermistor, and the offset
// from kelvin as the loggers' tools use it.
constexpr float kCoefficientA = 0.0014051f;
constexpr float kCoefficientB = 0.0002369f;
constexpr float kCoefficientC = 1.019e-7f;
constexpr float kKelvinOffset = 273.2f;

// The thermistor sits in a divider with 10 kilohms, read by a 10-bit
// converter.
constexpr double kDividerOhms = 10000;
constexpr double kConverterRange = 1024;

// Where a header's raw block keeps the firmware version digits.
constexpr int kRawVersionDigits = 536;

}

double ThermistorToCelsius(double ohms)
{
    const double logarithm = std::log(0.3 * ohms);
    // The cube is of the logarithm in single precision, as the loggers'
    // tools compute it; results then agree to the last shown digit.
    const double single = static_cast<float>(logarithm);
    return 1.0 / (double {kCoefficientA} + double {kCoefficientB} * logarithm
                  + double {kCoefficientC} * (single * single * single))
           - double {kKelvinOffset};
}

CTemperatureLog::CTemperatureLog()
    : samples(kSamples, 0.0f)
    , endTime(QDateTime::currentDateTime())
{
}

CTemperatureLog::CTemperatureLog(std::span<const qint16, kSamples> counts, qint16 interval,
                                 const QDateTime& endTime, int sensorType, float firmwareVersion)
    : samples(counts.begin(), counts.end())
    , interval(interval)
    , endTime(endTime)
    , firmwareVersion(firmwareVersion)
    , sensorType(sensorType)
{
    ConvertCounts();
}

bool CTemperatureLog::IsDefaultRecord() const
{
    return interval == 0 && std::all_of(samples.begin(), samples.end(), [](float sample) { return sample == 0.0f; });
}

CTemperatureLog& CTemperatureLog::operator=(const CTemperatureLog& other)
{
    samples = other.samples;
    interval = other.interval;
    endTime = other.endTime;
    return *this;
}

// Firmware 2.0 and later on the newer sensors count in quarter steps of the
// 10-bit range.
void CTemperatureLog::ConvertCounts()
{
    const bool quartered = firmwareVersion >= 2.0f && sensorType != 3;
    for (float& sample : samples) {
        double count = sample;
        if (quartered)
            count *= 0.25;
        const double fraction = count / kConverterRange;
        // A count of 1024 means an open circuit (infinite resistance); above
        // it there is no real resistance and the reading is not-a-number,
        // charted as it comes.
        const double ohms = kDividerOhms * fraction / (1 - fraction);
        sample = static_cast<float>(ThermistorToCelsius(ohms));
    }
}

CTemperatureLog CTemperatureLog::FromLoggerRing(std::span<const qint16, kSamples> ring, int newest,
                                                const CLoggerHeader& header, int sensorType)
{
    const int oldest = (std::clamp(newest, 0, kSamples - 1) + 1) % kSamples;
    std::vector<qint16> ordered(kSamples);
    for (int i = 0; i < kSamples; ++i)
        ordered[static_cast<size_t>(i)] = ring[static_cast<size_t>((oldest + i) % kSamples)];
    return CTemperatureLog(std::span<const qint16, kSamples>(ordered.data(), kSamples), header.temperatureInterval,
                           header.headerTime, sensorType, FirmwareVersionFromRawHeader(header));
}

float CTemperatureLog::FirmwareVersionFromRawHeader(const CLoggerHeader& header)
{
    // Loggers answering in the device layout keep the digits there even
    // though the layout decodes no field from them. Layout 3 (the USB
    // suitcase loggers' memory image) keeps them tens first, so the number
    // comes out reversed for those loggers; it steers nothing there, since
    // their counts are never quartered.
    const auto digit = [&header](int n) { return header.rawHeader[static_cast<size_t>(kRawVersionDigits + n)]; };
    return static_cast<float>(digit(3) * 10 + digit(2) + digit(1) * 0.1 + digit(0) * 0.01);
}

QDateTime CTemperatureLog::GetReadingTime(int index) const
{
    const qint64 step = interval > 0 ? qint64 {interval} * 60 : 60;
    return endTime.addSecs(-(kSamples - index) * step);
}
