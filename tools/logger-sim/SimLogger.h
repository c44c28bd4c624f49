#pragma once

#include "document/RecordingParams.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <vector>

// The header layout a simulated logger answers 'H' and 'h' with: the device
// layout of loggers on a bus and in older suitcases, the stored long layout,
// and layout 3 of USB suitcase loggers (also inside their memory image).
enum class HeaderLayout { Device, StoredLong, StoredV3 };

// One recording a simulated logger holds: its directory entry (sample
// frequency as the clock divisor, as loggers keep it) and 12-bit samples.
struct SimRecording
{
    CRecordingParams params;
    std::vector<std::uint16_t> samples;
};

// A logger as the simulator plays it. Times are kept packed (second, minute,
// hour, day, month, year code), as the logger itself keeps them.
struct SimLogger
{
    using PackedTime = std::array<std::uint8_t, 6>;

    static constexpr int kScheduleEntries = 32;
    static constexpr int kScheduleEntrySize = 16;
    static constexpr int kTemperatureCounts = 6144;
    static constexpr std::uint32_t kTemperatureRingAddress = 0x6200;
    static constexpr int kDeviceHeaderSize = 710;
    static constexpr int kStoredHeaderSize = 768;

    HeaderLayout layout = HeaderLayout::Device;
    QByteArray id;                              // at most 8 characters
    QByteArray siteText;                        // at most 128 characters
    std::uint16_t serialNumber = 0;
    std::array<std::uint8_t, 4> versionDigits{};  // hundredths, tenths, units, tens
    PackedTime clock{};                         // the header time
    std::uint32_t syncCounter = 0;
    PackedTime syncTime{};
    std::uint32_t readSyncCounter = 0;
    PackedTime readSyncTime{};
    std::array<std::uint8_t, 3> productionDate{};  // day, month, year code
    std::uint8_t temperatureInterval = 15;      // minutes
    std::uint32_t temperatureWritePointer = kTemperatureRingAddress;
    std::uint8_t t0Code = 0;
    std::uint8_t alphaCode = 0;
    std::int16_t f0Code = 0;
    // Schedule entries in the device layout: samples (4), notch (byte 4),
    // low-pass (byte 6), divisor (bytes 8-9), packed start time (10-15).
    std::array<std::array<std::uint8_t, kScheduleEntrySize>, kScheduleEntries> schedule{};
    std::vector<std::uint16_t> temperatureRing = std::vector<std::uint16_t>(kTemperatureCounts);
    std::vector<SimRecording> recordings;       // at most 32

    // An example logger with `recordingCount` recordings of `samplesPerRecording`
    // samples; `seed` makes each one different.
    static SimLogger Example(const QByteArray& id, HeaderLayout layout, int seed, int recordingCount,
                             int samplesPerRecording);

    QByteArray HeaderBytes() const;        // 710 or 768 bytes by layout
    QByteArray ParamsBytes() const;        // 896 or 1024 bytes by layout
    QByteArray TemperatureBytes() const;   // the ring, 6144 little-endian counts
    // Recording k packed two samples to three bytes, cut to floor(1.5 n) bytes.
    QByteArray RecordingBytes(int k) const;
    // The logger's memory from address 0 to the end of its last recording.
    QByteArray MemoryImage() const;

    // Takes the records of an upload frame (schedule entries, site text, ID,
    // production details); false when a record is malformed.
    bool ApplyUpload(const QByteArray& records);
    // Sets the clock from the 6 clock bytes of 'S' and stamps the sync.
    void SetClock(const QByteArray& clockBytes);
};

// Packs samples two to three bytes: b0 = low byte of the first, b1 = high
// nibbles of first and second, b2 = low byte of the second.
QByteArray PackSamples(const std::vector<std::uint16_t>& samples);
