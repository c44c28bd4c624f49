#pragma once

#include "document/LoggerHeader.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The header layout a simulated logger answers 'H' and 'h' with: the device
// layout of loggers on a bus and in older suitcases, the stored long layout,
// and layout 3 of USB suitcase loggers (also inside their memory image).
enum class HeaderLayout { Device, StoredLong, StoredV3 };

// A logger as the simulator plays it: its header (identity, clock, stamps,
// schedule, the directory of its recordings with sample rates as clock
// divisors, calibration), what it keeps beside the header, its temperature
// ring and the 12-bit samples of each recording in the directory.
struct SimLogger
{
    static constexpr int kTemperatureCounts = 6144;
    static constexpr std::uint32_t kTemperatureRingAddress = 0x6200;

    HeaderLayout layout = HeaderLayout::Device;
    CLoggerHeader header;  // its word A is the serial number
    std::array<std::uint8_t, 3> productionDate{};  // day, month, year code
    std::vector<std::uint16_t> temperatureRing = std::vector<std::uint16_t>(kTemperatureCounts);
    std::vector<std::vector<std::uint16_t>> recordings;  // samples of directory entries 0, 1, ...
    // A logger that does not hear the clock command sent to every logger
    // keeps its old synchronisation stamp.
    bool missesClockSync = false;
    // A faulty logger changes its memory image (offsets, length) before it
    // is sent.
    std::function<void(QByteArray& image)> imageFault;

    // An example logger with `recordingCount` recordings of `samplesPerRecording`
    // samples; `seed` makes each one different.
    static SimLogger Example(const QByteArray& id, HeaderLayout layout, int seed, int recordingCount,
                             int samplesPerRecording);

    QByteArray HeaderBytes() const;        // 710 or 768 bytes by layout
    QByteArray ParamsBytes() const;        // 896 or 1024 bytes by layout
    // The ring's counts, little-endian: 6144 of them, unless a test made the
    // ring of another length to play a faulty reply.
    QByteArray TemperatureBytes() const;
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
