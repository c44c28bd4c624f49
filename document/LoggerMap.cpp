/*
 * Keeps the loggers in a sorted map under zero-stripped IDs, and works across them to line up
 * recordings and lay loggers out. Lookups go straight to the map, while work whose order matters
 * goes through CLoggerIterator, so results follow numeric order and not storage order. A
 * downloaded recording is filed under its key first and then synchronised: a reference logger is
 * picked, each recording of that key is offset against it, and the shortest remaining length is
 * given to them all.
 */
#include "document/LoggerMap.h"

#include "document/LoggerIterator.h"
#include "document/ModelServices.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Survey-sweep layouts, in layout units.
constexpr int kChainStartX = 40;
constexpr int kChainStartY = 20;
constexpr int kChainSpacing = 120;
constexpr int kChainLoggersPerRow = 6;
constexpr int kStarCentreX = 200;
constexpr int kStarCentreY = 175;
constexpr double kStarRadius = 150;
// A rounded two pi: the positions it gives are the ones users' saved
// layouts hold, which the exact value would move by a point here and there.
constexpr double kTwoPi = 6.2832;

}

// For example "007" becomes "7", "000" becomes "0" and an empty ID stays empty.
QByteArray CLoggerMap::NormaliseId(const QByteArray& id)
{
    qsizetype zeros = 0;
    while (zeros < id.size() && id[zeros] == '0')
        ++zeros;
    if (zeros == id.size() && zeros > 0)
        return QByteArrayLiteral("0");
    return id.mid(zeros);
}

bool CLoggerMap::GetOrAddLogger(const QByteArray& id, CLoggerData*& logger)
{
    // Indexing creates an empty slot for an unknown ID, which is filled straight away: the
    // iterator and the loops over the map rely on no slot holding null.
    auto& stored = m_loggers[NormaliseId(id)];
    if (!stored)
        stored = std::make_unique<CLoggerData>();
    logger = stored.get();
    return true;
}

CLoggerData* CLoggerMap::FindLogger(const QByteArray& id) const
{
    const auto found = m_loggers.find(NormaliseId(id));
    return found == m_loggers.end() ? nullptr : found->second.get();
}

bool CLoggerMap::RemoveLogger(const QByteArray& id)
{
    // The map owns the logger, so erasing the entry destroys it, and pointers obtained earlier
    // from FindLogger or GetOrAddLogger must not be used afterwards.
    return m_loggers.erase(NormaliseId(id)) > 0;
}

bool CLoggerMap::RenameLogger(const QByteArray& oldId, const QByteArray& newId)
{
    const QByteArray from = NormaliseId(oldId);
    const QByteArray to = NormaliseId(newId);
    const auto found = m_loggers.find(from);
    // Both IDs are compared in stripped form, so renaming "7" to "007" counts as the same ID and
    // succeeds even though that ID is taken, by the logger itself.
    if (found == m_loggers.end() || (from != to && m_loggers.count(to) > 0))
        return false;
    // Ownership is moved out before the erase, which would otherwise destroy the logger. The
    // object itself does not move, so pointers to it stay valid through a rename.
    std::unique_ptr<CLoggerData> logger = std::move(found->second);
    m_loggers.erase(found);
    m_loggers[to] = std::move(logger);
    return true;
}

QList<QByteArray> CLoggerMap::GetStoredIds() const
{
    QList<QByteArray> ids;
    // The map sorts IDs as bytes, not as numbers: "10" comes before "9" here, and CLoggerIterator
    // puts them in numeric order.
    for (const auto& entry : m_loggers)
        ids.append(entry.first);
    return ids;
}

void CLoggerMap::ResetLoggerFlag(int n)
{
    if (n != 0 && n != 1)
        return;
    for (auto& entry : m_loggers)
        (n == 0 ? entry.second->jobFlag0 : entry.second->jobFlag1) = 0;
}

bool CLoggerMap::ClearLayoutPositions()
{
    for (auto& entry : m_loggers) {
        entry.second->onLayout = 0;
        entry.second->x = 0;
        entry.second->y = 0;
    }
    return true;
}

bool CLoggerMap::AnyLoggerOnLayout() const
{
    for (const auto& entry : m_loggers) {
        if (entry.second->onLayout)
            return true;
    }
    return false;
}

// When no logger has a recording of the key, the result is false and both `logger` and `id` are
// left as the caller set them.
bool CLoggerMap::FindReferenceLogger(const QByteArray& key, CLoggerData*& logger, QByteArray* id) const
{
    bool found = false;
    quint32 best = std::numeric_limits<quint32>::max();
    CLoggerIterator iterator(*this);
    QByteArray candidateId;
    for (CLoggerData* candidate = iterator.GetFirst(candidateId); candidate; candidate = iterator.GetNext(candidateId)) {
        const std::shared_ptr<const CRecording> recording = candidate->GetRecording(key);
        if (!recording)
            continue;
        const quint32 delta = recording->GetSyncReadDelta();
        // The `found` test lets the first recording win even if its delta equals the starting
        // maximum; the strict comparison then keeps the earlier logger on ties.
        if (!found || delta < best) {
            found = true;
            best = delta;
            logger = candidate;
            if (id)
                *id = candidateId;
        }
    }
    return found;
}

// Works in two passes, because the common length is known only after every recording has been
// offset. False means that no logger has a recording of the key, and nothing has been changed.
bool CLoggerMap::SynchroniseRecordings(const QByteArray& key, QList<QByteArray>* messages)
{
    CLoggerData* reference = nullptr;
    QByteArray referenceId;
    if (!FindReferenceLogger(key, reference, &referenceId))
        return false;
    const std::shared_ptr<const CRecording> referenceRecording = reference->GetRecording(key);
    // A copy: the reference's own recording is lined up in the loop too.
    const CClockSyncRecord referenceStamps = referenceRecording->stamps;
    const float referenceVersion = reference->GetFirmwareVersion();

    QList<QByteArray> gathered;
    QList<std::shared_ptr<CRecording>> recordings;
    quint32 commonLength = std::numeric_limits<quint32>::max();
    CLoggerIterator iterator(*this);
    QByteArray id;
    for (CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id)) {
        const std::shared_ptr<CRecording> recording = logger->FindRecording(key);
        if (!recording)
            continue;
        QByteArray message;
        const quint32 remaining = recording->ComputeSyncOffset(referenceStamps, referenceVersion,
                                                               logger->GetFirmwareVersion(), referenceId, &message);
        // Several loggers can produce the same text, so each distinct message is kept once per
        // key.
        if (!message.isEmpty() && !gathered.contains(message))
            gathered.append(message);
        // Remaining lengths of 900, 850 and 870 give 850, which the last loop writes to all three
        // recordings.
        commonLength = std::min(commonLength, remaining);
        recordings.append(recording);
    }

    for (const QByteArray& message : gathered) {
        if (messages) {
            // The caller's list may already hold messages from other keys, as when
            // SynchroniseAllRecordings passes one list through, so it is checked for duplicates as
            // well.
            if (!messages->contains(message))
                messages->append(message);
        } else {
            tw::document::ShowModelMessage(message);
        }
    }
    for (const std::shared_ptr<CRecording>& recording : recordings)
        recording->commonUsableLength = commonLength;
    return true;
}

void CLoggerMap::SynchroniseAllRecordings(QList<QByteArray>* messages)
{
    for (const QByteArray& key : CollectRecordingKeys())
        SynchroniseRecordings(key, messages);
}

QByteArray CLoggerMap::StoreDownloadedRecording(const QByteArray& id, std::span<const qint16> samples,
                                                const CRecordingParams& directoryEntry, QList<QByteArray>* messages)
{
    CLoggerData* logger = nullptr;
    // A download from an unknown logger adds that logger to the map; its clock stamps are then
    // whatever its new header starts with.
    GetOrAddLogger(id, logger);
    CRecordingParams params = directoryEntry;
    const quint32 hertz = CDataConvert::DivisorToRate(directoryEntry.sampleFrequency);
    // The rate is held to 65535 before the cast, since a larger value would wrap round to a wrong
    // low rate.
    params.sampleFrequency = static_cast<quint16>(std::min<quint32>(hertz, std::numeric_limits<quint16>::max()));
    // The stamps are copied from the header as it is now, so the logger's header has to be up to
    // date before its recordings are stored.
    const CClockSyncRecord& loggerStamps = logger->header.stamps;
    const CClockSyncRecord stamps(loggerStamps.syncCounter, loggerStamps.syncTime, loggerStamps.readSyncCounter,
                                  loggerStamps.readSyncTime, directoryEntry.countValue, directoryEntry.rtcStart);
    const QByteArray key = CDataConvert::FormatDateText(directoryEntry.softwareClockStart);
    // A new recording in place of any earlier download: a window showing the
    // old one keeps it until it lets go.
    logger->SetRecording(key, std::make_shared<CRecording>(samples, params, stamps));
    // Runs after the recording is filed, so that the new one takes part and may itself become the
    // reference. This also recomputes the other loggers' offsets and common length for the key.
    SynchroniseRecordings(key, messages);
    return key;
}

QList<QByteArray> CLoggerMap::CollectRecordingKeys() const
{
    QList<QByteArray> keys;
    CLoggerIterator iterator(*this);
    QByteArray id;
    for (const CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id)) {
        for (const QByteArray& key : logger->GetRecordingKeys()) {
            if (!keys.contains(key))
                keys.append(key);
        }
    }
    return keys;
}

void CLoggerMap::PlaceLoggersForSurveySweep()
{
    if (tw::document::SurveySweepStarLayout())
        PlaceLoggersInStar();
    else
        PlaceLoggersInChain();
}

// Rows of six, 120 units apart, each row running back the way the one
// above came, so that neighbours in ID order stay neighbours on the layout.
void CLoggerMap::PlaceLoggersInChain()
{
    // The first row runs from x 40 to 640 at y 20. At the end of a row only y changes, so the
    // seventh logger lands at (640, 140), directly below the sixth, and the row then runs back to
    // 40.
    int x = kChainStartX;
    int y = kChainStartY;
    int direction = 1;
    int inRow = 0;
    CLoggerIterator iterator(*this);
    QByteArray id;
    for (CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id)) {
        logger->onLayout = 1;
        logger->x = x;
        logger->y = y;
        if (inRow == kChainLoggersPerRow - 1) {
            y += kChainSpacing;
            direction = -direction;
            inRow = 0;
        } else {
            x += direction * kChainSpacing;
            ++inRow;
        }
    }
}

// A circle about (200, 175) starting at the right and turning
// counter-clockwise on screen (y grows downwards).
void CLoggerMap::PlaceLoggersInStar()
{
    CLoggerIterator iterator(*this);
    // With no loggers this divides by zero in floating point, but the loop then has no turns and
    // the step goes unused.
    const float step = 360.0f / static_cast<float>(iterator.GetIds().size());
    int index = 0;
    QByteArray id;
    for (CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id), ++index) {
        const float degrees = static_cast<float>(index) * step;
        const double radians = degrees * (1.0 / 360) * kTwoPi;
        logger->onLayout = 1;
        // Truncation is towards zero, before the centre is applied. Of four loggers the first
        // lands at (350, 175); the second, at 90 degrees, has a sine just short of 1 because of
        // the rounded two pi, so 149.99 becomes 149 and it lands at (200, 26). Rounding instead
        // would shift such points.
        logger->x = kStarCentreX + static_cast<int>(std::trunc(kStarRadius * std::cos(radians)));
        logger->y = kStarCentreY - static_cast<int>(std::trunc(kStarRadius * std::sin(radians)));
    }
}
