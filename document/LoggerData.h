#pragma once

#include "document/DataConvert.h"
#include "document/LoggerHeader.h"
#include "document/Recording.h"
#include "document/TemperatureLog.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <memory>
#include <optional>

// One logger of the job: its job flags, its place on the pipe layout, its
// header, its temperature record and its recordings, each filed under the
// text of its start time ("%b %d %Y, %I:%M:%S%p").
//
// Recordings are shared: a window or a correlation may keep one it shows
// after the logger dropped or replaced it.
class CLoggerData : public CDataConvert
{
public:
    CLoggerData() = default;
    CLoggerData(const CLoggerData&) = delete;
    CLoggerData& operator=(const CLoggerData&) = delete;

    int GetRecordingCount() const { return static_cast<int>(m_recordings.size()); }

    // The recording under the key; a new empty one is filed when there is none.
    bool GetOrAddRecording(const QByteArray& key, std::shared_ptr<CRecording>& recording);
    // Files `recording` under the key in place of whatever was there.
    void SetRecording(const QByteArray& key, std::shared_ptr<CRecording> recording);
    // The recording under the key for reading; null when there is none.
    std::shared_ptr<const CRecording> GetRecording(const QByteArray& key) const;
    std::shared_ptr<CRecording> FindRecording(const QByteArray& key) const;
    bool RemoveRecording(const QByteArray& key);

    // Keys by the time they name, then by text.
    QList<QByteArray> GetRecordingKeys() const;

    // The earliest recording by the time its key names; among equal times
    // the first in key order. False when the logger has none.
    bool FindEarliestRecording(QByteArray& key, std::shared_ptr<CRecording>& recording) const;
    // The earliest recording strictly later than the one `key` names; the
    // key is replaced by its key. False when there is none.
    bool FindNextRecording(QByteArray& key, std::shared_ptr<CRecording>& recording) const;

    // The amplification of the recording under the key: one stage for every
    // header layout but the oldest (0), which had two. A missing key is
    // filed as an empty recording first.
    bool GetGainFactor(const QByteArray& key, quint16& factor);

    float GetFirmwareVersion() const { return DigitsToVersion(header.versionDigits.data()); }

    int jobFlag0 = 0;        // set when a logger job finds the logger
    int jobFlag1 = 0;        // kept for the logger job
    int jobValue = 0;        // kept for the logger job, saved with the logger
    int onLayout = 0;        // non-zero when the logger has a place on the pipe layout
    int x = 0;
    int y = 0;
    CLoggerHeader header;
    CTemperatureLog temperatureLog;
    // Stored header layout: 2 by default, the sensor type once a logger job
    // met the logger (3 selects stored layout 3), 0 for the oldest job files.
    int headerLayout = 2;

private:
    // Finds, among recordings later than `afterSeconds` (all when none), the
    // one with the earliest key time.
    bool FindEarliestAfter(std::optional<qint64> afterSeconds, QByteArray& key,
                           std::shared_ptr<CRecording>& recording) const;

    std::map<QByteArray, std::shared_ptr<CRecording>> m_recordings;
};
