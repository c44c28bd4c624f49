#pragma once

#include <QByteArray>

#include <memory>
#include <vector>

class CLoggerData;
class CRecording;

// The recording times two loggers share, in the order a row of the
// exhaustive matrix takes them: the first logger's recordings by the time
// their keys name (of several keys naming one time, the first in key order
// only, as the loggers' own walk from time to time finds them), each that the
// second logger's walk also finds, with both recordings.
//
// Made once per pair: every key is read as a time once, where a walk of both
// loggers' recordings for every cell would read each key again and again.
class CCommonRecordingTimes
{
public:
    struct Entry
    {
        QByteArray key;
        std::shared_ptr<CRecording> first;
        std::shared_ptr<CRecording> second;
    };

    CCommonRecordingTimes(const CLoggerData& first, const CLoggerData& second);
    // With each logger's keys in the order of its walk (WalkOrder), for a
    // caller that meets one logger in several pairs.
    CCommonRecordingTimes(const CLoggerData& first, const std::vector<QByteArray>& firstWalk,
                          const CLoggerData& second, const std::vector<QByteArray>& secondWalk);

    // A logger's keys as its walk from the earliest time on visits them: by
    // the time each names (an unreadable key counting as the earliest), the
    // first in key order of those naming one time, the others never.
    static std::vector<QByteArray> WalkOrder(const CLoggerData& logger);

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    // The earliest shared time; null when there is none.
    const Entry* First() const;
    // The shared time after `key`; null when `key` is the last one or no
    // shared time at all.
    const Entry* After(const QByteArray& key) const;

private:
    std::vector<Entry> m_entries;
};
