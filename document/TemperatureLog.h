#pragma once

#include "document/DataConvert.h"

#include <span>
#include <vector>

class CLoggerHeader;

// Resistance of the logger's thermistor, in ohms, to degrees Celsius
// (Steinhart-Hart).
double ThermistorToCelsius(double ohms);

// A logger's ring of temperature readings, converted from thermistor counts
// to degrees Celsius once, when the record is built.
class CTemperatureLog : public CDataConvert
{
public:
    static constexpr int kSamples = 6144;
    // The ring's place in the logger's memory: 6144 two-byte samples.
    static constexpr quint32 kRingBaseAddress = 0x6200;

    CTemperatureLog();
    // `counts` oldest first; exactly kSamples of them.
    CTemperatureLog(std::span<const qint16, kSamples> counts, qint16 interval, const QDateTime& endTime,
                    int sensorType, float firmwareVersion);
    CTemperatureLog(const CTemperatureLog&) = default;
    // Copies the readings, the interval and the end time; the firmware
    // version and sensor type only steered the conversion and stay.
    CTemperatureLog& operator=(const CTemperatureLog& other);

    // The record of a downloaded ring in the logger's memory order: the
    // readings are turned so that ring[newest] comes last, those before it
    // precede it and the ring goes on from its end (newest = kSamples - 1
    // keeps the stored order). The header gives interval, end time and the
    // firmware version (FirmwareVersionFromRawHeader).
    static CTemperatureLog FromLoggerRing(std::span<const qint16, kSamples> ring, int newest,
                                          const CLoggerHeader& header, int sensorType);
    // The firmware version d3 d2 . d1 d0 from the four digit bytes d0 to d3
    // at 536 to 539 of the header's raw block.
    static float FirmwareVersionFromRawHeader(const CLoggerHeader& header);

    // When reading i (0 = oldest) was taken: readings are `interval`
    // minutes apart (a minute when the interval is not positive) and the
    // last one was taken one step before the end time.
    QDateTime GetReadingTime(int index) const;

    // True for the record a logger starts with, before any download: no
    // interval and every reading exactly zero. A downloaded ring never looks
    // like that (a count of 0 converts to -273.2 degrees), and a job saved
    // with the default record reads back the same, so the test holds for
    // loggers that were never downloaded whether or not the job was saved.
    bool IsDefaultRecord() const;

    std::vector<float> samples;   // degrees Celsius, oldest first
    qint16 interval = 0;          // minutes between readings
    QDateTime endTime;
    float firmwareVersion = 2.0f;
    int sensorType = 3;

private:
    void ConvertCounts();
};
