/*
 * Checks how raw temperature counts become a log: the conversion to degrees, the time of each
 * reading, the turning of a logger's ring and the firmware version that decides on quartering. The
 * conversion tests fill a whole log with one count, so a single sample shows the result. The ring
 * test relies on the same converted values to tell where a reading ended up.
 */
#include "document/TemperatureLog.h"

#include "document/LoggerHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::vector<qint16> Counts(qint16 value)
{
    return std::vector<qint16>(CTemperatureLog::kSamples, value);
}

// Every sample gets the same count, so the last one speaks for all. The span has a fixed extent,
// so the vector must hold exactly kSamples counts.
float Converted(qint16 count, int sensorType, float firmware)
{
    const std::vector<qint16> counts = Counts(count);
    const CTemperatureLog log(std::span<const qint16, CTemperatureLog::kSamples>(counts.data(), counts.size()), 10,
                              QDateTime::currentDateTime(), sensorType, firmware);
    return log.samples.back();
}

}

TEST(TemperatureLog, CountsBecomeDegreesCelsius)
{
    // Quartering divides the count by 4: 2048 with sensor type 0 becomes 512 and must give the
    // same 24.94 as the unquartered 512 in the first row.
    struct Row { const char* name; qint16 count; int sensorType; float firmware; float celsius; };
    // Expected values from the thermistor formula worked by hand; 0.01 °C is
    // the precision the chart shows.
    const Row rows[] = {
        {"mid-range, old firmware", 512, 2, 1.5f, 24.94f},
        {"quartered by firmware 2.0", 512, 2, 2.0f, 76.02f},
        {"sensor type 3 is never quartered", 512, 3, 2.0f, 24.94f},
        {"cold", 800, 3, 1.5f, -1.81f},
        {"sensor type 0 with new firmware is quartered", 2048, 0, 2.5f, 24.94f},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(Converted(row.count, row.sensorType, row.firmware), row.celsius, 0.01f) << row.name;
    EXPECT_FLOAT_EQ(Converted(0, 3, 1.0f), -273.2f);
    EXPECT_FLOAT_EQ(Converted(1024, 3, 1.0f), -273.2f);  // infinite resistance
    // A count above 1024 gives NaN, not a clamped temperature. NaN equals nothing, itself
    // included, hence isnan.
    EXPECT_TRUE(std::isnan(Converted(1500, 3, 1.0f)));
}

TEST(TemperatureLog, DefaultsAndAssignment)
{
    CTemperatureLog target;
    EXPECT_EQ(target.samples.size(), size_t(CTemperatureLog::kSamples));
    EXPECT_EQ(target.samples[100], 0.0f);
    EXPECT_EQ(target.firmwareVersion, 2.0f);
    EXPECT_EQ(target.sensorType, 3);

    const std::vector<qint16> counts = Counts(512);
    const QDateTime end = CDataConvert::MakeLocalTime(2012, 3, 4, 5, 6, 7);
    const CTemperatureLog source(std::span<const qint16, CTemperatureLog::kSamples>(counts.data(), counts.size()), 15,
                                 end, 1, 1.5f);
    // Assignment takes over samples, interval and end time, but the target keeps its own firmware
    // version and sensor type: 2.0 and 3 here, not the source's 1.5 and 1.
    target = source;
    EXPECT_EQ(target.samples, source.samples);
    EXPECT_EQ(target.interval, 15);
    EXPECT_EQ(target.endTime, end);
    EXPECT_EQ(target.firmwareVersion, 2.0f);
    EXPECT_EQ(target.sensorType, 3);

    // The last reading lies one interval before the end time, and reading 0 lies kSamples
    // intervals before it.
    EXPECT_EQ(target.GetReadingTime(CTemperatureLog::kSamples - 1), end.addSecs(-15 * 60));
    EXPECT_EQ(target.GetReadingTime(0), end.addSecs(-qint64 {CTemperatureLog::kSamples} * 15 * 60));
    target.interval = 0;
    // An interval of 0 counts as one minute: the last reading but one is two steps back, 120
    // seconds.
    EXPECT_EQ(target.GetReadingTime(CTemperatureLog::kSamples - 2), end.addSecs(-120));
}

TEST(TemperatureLog, RingIsTurnedSoTheNewestReadingComesLast)
{
    std::vector<qint16> ring(CTemperatureLog::kSamples, 512);
    ring[9] = 800;  // the newest reading
    ring[10] = 0;   // the oldest
    CLoggerHeader header;
    header.temperatureInterval = 5;
    header.headerTime = CDataConvert::MakeLocalTime(2012, 3, 4, 5, 6, 7);
    // Digits hundredths first at 536 of the raw block: 20.00, so quartering
    // applies to sensors other than type 3.
    header.rawHeader[539] = 2;
    // With the newest reading at 9, the one at 10 moves to the front and the one at 9 to the back.
    const CTemperatureLog log = CTemperatureLog::FromLoggerRing(
        std::span<const qint16, CTemperatureLog::kSamples>(ring.data(), ring.size()), 9, header, 3);
    EXPECT_FLOAT_EQ(log.samples.front(), -273.2f);
    EXPECT_NEAR(log.samples.back(), -1.81f, 0.01f);
    EXPECT_EQ(log.interval, 5);
    EXPECT_EQ(log.endTime, header.headerTime);
    EXPECT_FLOAT_EQ(log.firmwareVersion, 20.0f);

    // The last count as the newest keeps the stored order.
    const CTemperatureLog stored = CTemperatureLog::FromLoggerRing(
        std::span<const qint16, CTemperatureLog::kSamples>(ring.data(), ring.size()), CTemperatureLog::kSamples - 1,
        header, 3);
    EXPECT_NEAR(stored.samples[9], -1.81f, 0.01f);
    EXPECT_FLOAT_EQ(stored.samples[10], -273.2f);
}

// The version comes from the raw block, not from the digits a layout
// decodes: the device layout decodes none.
TEST(TemperatureLog, FirmwareVersionIsReadFromTheRawHeaderDigits)
{
    CLoggerHeader header;
    // A decoy: these digits must not affect the result. The raw ones give 5 hundredths, 0 tenths,
    // 1 unit and 0 tens, so 1.05.
    header.versionDigits = {0, 0, 0, 3};
    const uchar digits[4] = {5, 0, 1, 0};
    std::copy(digits, digits + 4, header.rawHeader.begin() + 536);
    EXPECT_FLOAT_EQ(CTemperatureLog::FirmwareVersionFromRawHeader(header), 1.05f);
}
