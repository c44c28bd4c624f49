/*
 * Files a logger's recordings under their start-time text and finds them by key or by time. The
 * map sorts keys as bytes, which puts "Apr" before "Jan", so listing and searching by time first
 * turn each key into seconds. GetRecording, FindRecording and the time searches leave the map as
 * it is, while GetOrAddRecording, and GetGainFactor through it, file an empty recording for a
 * missing key.
 */
#include "document/LoggerData.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The time a key names, as seconds; an unreadable key sorts first.
qint64 KeySeconds(const QByteArray& key)
{
    const QDateTime time = CDataConvert::ParseDateText(key);
    return time.isValid() ? time.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

}

bool CLoggerData::GetOrAddRecording(const QByteArray& key, std::shared_ptr<CRecording>& recording)
{
    auto& stored = m_recordings[key];
    // Indexing a missing key has just filed a null pointer. Filling it here, as SetRecording does
    // for a null argument, keeps null out of the map, so GetGainFactor can use the result
    // unchecked.
    if (!stored)
        stored = std::make_shared<CRecording>();
    recording = stored;
    return true;
}

void CLoggerData::SetRecording(const QByteArray& key, std::shared_ptr<CRecording> recording)
{
    m_recordings[key] = recording ? std::move(recording) : std::make_shared<CRecording>();
}

std::shared_ptr<const CRecording> CLoggerData::GetRecording(const QByteArray& key) const
{
    return FindRecording(key);
}

std::shared_ptr<CRecording> CLoggerData::FindRecording(const QByteArray& key) const
{
    const auto found = m_recordings.find(key);
    return found == m_recordings.end() ? nullptr : found->second;
}

bool CLoggerData::RemoveRecording(const QByteArray& key)
{
    return m_recordings.erase(key) > 0;
}

QList<QByteArray> CLoggerData::GetRecordingKeys() const
{
    // Each key's time is worked out once, not at every comparison: it goes
    // through the local time zone.
    std::vector<std::pair<qint64, QByteArray>> timed;
    timed.reserve(m_recordings.size());
    for (const auto& entry : m_recordings)
        timed.emplace_back(KeySeconds(entry.first), entry.first);
    // The stable sort leaves keys of equal time in the map's byte order.
    std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QByteArray> keys;
    keys.reserve(qsizetype(timed.size()));
    for (auto& entry : timed)
        keys.append(std::move(entry.second));
    return keys;
}

bool CLoggerData::FindEarliestAfter(std::optional<qint64> afterSeconds, QByteArray& key,
                                    std::shared_ptr<CRecording>& recording) const
{
    bool found = false;
    qint64 best = 0;
    for (const auto& [candidateKey, candidate] : m_recordings) {
        const qint64 seconds = KeySeconds(candidateKey);
        if (afterSeconds && seconds <= *afterSeconds)
            continue;
        // best holds no time until found is set, so the first candidate is taken whatever its
        // value.
        if (!found || seconds < best) {
            found = true;
            best = seconds;
            key = candidateKey;
            recording = candidate;
        }
    }
    return found;
}

bool CLoggerData::FindEarliestRecording(QByteArray& key, std::shared_ptr<CRecording>& recording) const
{
    return FindEarliestAfter(std::nullopt, key, recording);
}

bool CLoggerData::FindNextRecording(QByteArray& key, std::shared_ptr<CRecording>& recording) const
{
    // The time is taken from the key before the search overwrites it. An unreadable key gives the
    // lowest value, so the search passes over other unreadable keys to the earliest readable one.
    return FindEarliestAfter(KeySeconds(key), key, recording);
}

bool CLoggerData::GetGainFactor(const QByteArray& key, quint16& factor)
{
    std::shared_ptr<CRecording> recording;
    GetOrAddRecording(key, recording);
    factor = headerLayout != 0 ? recording->GetGainFactorSingleStage() : recording->GetGainFactorTwoStage();
    return true;
}
