#pragma once

#include "document/LoggerData.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <memory>
#include <span>

// The job's loggers by ID. IDs are compared without their leading "0"
// characters: every ID given to the map is stripped of them. The map owns
// its loggers; the order in which the program presents them is the logger
// iterator's (ascending numeric ID).
class CLoggerMap
{
public:
    CLoggerMap() = default;
    virtual ~CLoggerMap() = default;
    CLoggerMap(const CLoggerMap&) = delete;
    CLoggerMap& operator=(const CLoggerMap&) = delete;

    // The ID as the map files it: leading "0" characters removed (an ID of
    // zeros only keeps one, so that no logger is filed under an empty ID).
    static QByteArray NormaliseId(const QByteArray& id);

    bool GetOrAddLogger(const QByteArray& id, CLoggerData*& logger);
    CLoggerData* FindLogger(const QByteArray& id) const;
    bool RemoveLogger(const QByteArray& id);
    // Files the logger under a new ID; false when the old one is missing or
    // the new one taken.
    bool RenameLogger(const QByteArray& oldId, const QByteArray& newId);
    int GetCount() const { return static_cast<int>(m_loggers.size()); }
    // IDs in the map's storage order (the order the iterator meets them).
    QList<QByteArray> GetStoredIds() const;

    // n 0 clears job flag 0 of every logger, n 1 job flag 1; other values
    // do nothing.
    void ResetLoggerFlag(int n);
    bool ClearLayoutPositions();
    bool AnyLoggerOnLayout() const;

    // The logger whose recording of the key has the smallest
    // synchronisation delta (its clock was read back soonest, so it is the
    // best reference); the first in iterator order on ties.
    bool FindReferenceLogger(const QByteArray& key, CLoggerData*& logger, QByteArray* id = nullptr) const;

    // Lines up every logger's recording of the key with the reference
    // logger's and gives all of them the length they have in common.
    // Messages go to `messages` when given (each once), else to the user.
    bool SynchroniseRecordings(const QByteArray& key, QList<QByteArray>* messages = nullptr);
    void SynchroniseAllRecordings(QList<QByteArray>* messages = nullptr);
    // Files a recording downloaded from the logger under the text of its
    // software-clock start, built from the samples, the logger's directory
    // entry (its clock divisor turned into hertz) and the header's clock
    // stamps with the entry's count value and real-time-clock start; then
    // lines up every logger's recording of that key. Returns the key.
    QByteArray StoreDownloadedRecording(const QByteArray& id, std::span<const qint16> samples,
                                        const CRecordingParams& directoryEntry, QList<QByteArray>* messages = nullptr);

    // Every recording key of every logger once, in the order first met.
    QList<QByteArray> CollectRecordingKeys() const;

    // Positions for a generated survey sweep: a circle when the star layout
    // setting is on, else a snake of rows.
    void PlaceLoggersForSurveySweep();
    void PlaceLoggersInChain();
    void PlaceLoggersInStar();

private:
    std::map<QByteArray, std::unique_ptr<CLoggerData>> m_loggers;
};
