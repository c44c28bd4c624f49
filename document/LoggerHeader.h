#pragma once

#include "document/ClockSyncRecord.h"
#include "document/DataConvert.h"
#include "document/RecordingParams.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>

// One entry of a logger's recording schedule.
struct ScheduleEntry {
    quint32 samples = 0;
    quint8 notchCode = 0;
    quint8 lowPassCode = 0;
    quint16 divisor = 0;  // sample-clock divisor, 1843200 / rate
    QDateTime startTime;
};

// A logger's configuration and status block: identity, clock stamps,
// recording schedule and directory, calibration codes and temperature-log
// settings. The logger keeps it in its own 710-byte memory layout (1606
// bytes with the directory); a job file stores it in one of two 768-byte
// layouts (1792 with the directory). All layouts are little-endian.
class CLoggerHeader : public CDataConvert
{
public:
    static constexpr int kDeviceHeaderSize = 710;
    static constexpr int kDeviceImageSize = 1606;
    static constexpr int kStoredHeaderSize = 768;
    static constexpr int kStoredImageSize = 1792;
    static constexpr int kScheduleEntries = 32;
    static constexpr int kDirectoryEntries = 32;
    static constexpr int kIdLength = 8;
    static constexpr int kSiteTextLength = 128;

    CLoggerHeader();
    CLoggerHeader(const CLoggerHeader&) = default;
    // Copies every field but the third stamp pair, which belongs to a
    // recording rather than to the logger.
    CLoggerHeader& operator=(const CLoggerHeader& other);

    void SetSchedule(const std::array<ScheduleEntry, kScheduleEntries>& entries) { schedule = entries; }
    void SetRecordingParams(const std::array<CRecordingParams, kDirectoryEntries>& params) { directory = params; }

    // Calibration values from their codes.
    float GetT0() const;
    float GetAlpha() const;
    float GetF0() const;

    // Each packer grows a shorter buffer to its layout's size. The device
    // packers leave bytes that no field covers as the buffer held them; the
    // stored packers write those bytes as zero.
    void PackDeviceHeader(QByteArray& buffer) const;
    void PackStoredHeader(QByteArray& buffer) const;
    void PackStoredHeaderV3(QByteArray& buffer) const;
    void PackDeviceImage(QByteArray& buffer) const;
    void PackStoredImage(QByteArray& buffer) const;
    void PackStoredImageV3(QByteArray& buffer) const;
    // The device image over the bytes last read from the logger, so that
    // device bytes the program does not interpret go back unchanged.
    QByteArray BuildDeviceImage() const;

    // False, with the header unchanged, when fewer bytes are given than the
    // layout needs.
    bool UnpackDeviceHeader(QByteArrayView bytes);
    bool UnpackStoredHeader(QByteArrayView bytes);
    bool UnpackStoredHeaderV3(QByteArrayView bytes);
    // The directory: 32 records of the short layout at a 28-byte stride (as
    // the logger sends them), the long layout at a 32-byte stride, or the
    // short layout at a 32-byte stride.
    bool UnpackDeviceParams(QByteArrayView records);
    bool UnpackLongParams(QByteArrayView records);
    bool UnpackShortParams(QByteArrayView records);

    std::array<uchar, kStoredHeaderSize> rawHeader {};  // the header bytes as last read
    CClockSyncRecord stamps;                            // third pair unused here
    QByteArray loggerId;                                // at most 8 characters
    quint16 headerWordA = 0;
    std::array<uchar, 4> versionDigits {};              // hundredths, tenths, units, tens
    QDateTime headerTime;                               // logger clock; the temperature log ends here
    quint8 recordingsHeld = 0;
    quint8 headerByteB = 0;
    quint8 headerByteC = 0;
    std::array<ScheduleEntry, kScheduleEntries> schedule;
    quint16 headerWordD = 0;
    QDateTime firstDate;
    QDateTime secondDate;
    quint8 temperatureInterval = 0;                     // minutes between temperature samples
    quint32 headerLongE = 0;
    quint16 t0Code = 0;                                 // holds an 8-bit value
    quint16 alphaCode = 0;                              // holds an 8-bit value
    // Where the logger writes its next temperature sample: a ring of 6144
    // two-byte samples from 0x6200.
    quint32 temperatureWriteAddress = 0;
    qint16 f0Code = 0;
    QByteArray siteText;                                // at most 128 characters
    quint8 headerByteF = 0;
    quint8 headerByteG = 0;                             // calibration gain
    quint16 headerWordH = 0;
    quint16 headerWordI = 0;                            // calibration range
    std::array<CRecordingParams, kDirectoryEntries> directory;

    // Field offsets of one layout (defined with the packers).
    struct Layout;

private:
    void PackLayout(uchar* bytes, const Layout& layout) const;
    bool UnpackLayout(QByteArrayView image, const Layout& layout);
};
