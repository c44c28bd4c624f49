#pragma once

#include "document/DataConvert.h"
#include "document/JoinMap.h"
#include "document/LeakResult.h"
#include "document/LoggerPair.h"
#include "document/PipeRecord.h"
#include "document/PipeVelocitySource.h"
#include "document/TextComment.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class CChunkFile;
struct FileChunk;

// The job's buried pipe work: pipes between loggers and joins, the joins'
// positions, texts on the layout, the background picture, and the leak
// results that correlations place on the pipes. Lengths and velocities are
// numbers in the job's unit system.
//
// In the job file the network is the chunks of types 3 (join), 4 (pipe),
// 5 and 9 (text comment), 7 (background) and 8 (unit), all of subtype 0.
class CPipeNetwork : public CDataConvert
{
public:
    enum ChunkType : qint32 {
        kJoinChunk = 3,
        kPipeChunk = 4,
        kCommentChunk = 5,
        kBackgroundChunk = 7,
        kUnitChunk = 8,
        kRotatedCommentChunk = 9,
    };
    static constexpr int kJoinChunkSize = 12;
    static constexpr int kPipeChunkSize = 52;
    static constexpr int kNameFieldSize = 8;
    static constexpr int kCommentTextSize = 1024;
    static constexpr int kCommentChunkSize = 1028;
    static constexpr int kRotatedCommentChunkSize = 1030;
    static constexpr int kBackgroundPathSize = 256;
    static constexpr int kBackgroundChunkSize = 268;
    static constexpr int kUnitChunkSize = 4;
    // Feet per metre and metres per foot, as 32-bit floats.
    static constexpr float kFeetPerMetre = 3.28084f;
    static constexpr float kMetresPerFoot = 0.3048f;

    CPipeNetwork();
    ~CPipeNetwork() override;

    CPipeNetwork(const CPipeNetwork&) = delete;
    CPipeNetwork& operator=(const CPipeNetwork&) = delete;

    // Pipes, joins, comments, background.
    bool HasPipes() const { return !pipes.isEmpty(); }
    void AddPipe(PipeRecord pipe) { pipes.append(std::move(pipe)); }
    bool RemoveAllPipes();
    bool RemoveAllJoins();
    // The smallest id from 0 up that no join holds.
    qint16 GetFreeJoinId() const;
    bool SetBackground(qint32 shown, const QByteArray& path, qint32 horizontalPercent, qint32 verticalPercent);

    // The first enabled pipe between the two ends, in either direction.
    bool FindPipeIndex(const PipeEnd& first, const PipeEnd& second, qint16& index) const;
    bool GetPipeLengthBetween(const PipeEnd& first, const PipeEnd& second, float& length) const;
    // A copy whose end A is `first`.
    bool GetPipeBetween(const PipeEnd& first, const PipeEnd& second, PipeRecord& pipe, qint16& index) const;

    // Membership on a path of pipe indices, disabled pipes included.
    bool IsPipeOnPath(const PipeRecord& pipe, const QList<qint16>& path) const;
    bool IsLoggerOnPath(const QByteArray& loggerName, const QList<qint16>& path) const;
    bool IsJoinOnPath(qint16 joinId, const QList<qint16>& path) const;

    // The pipe-materials tables that database velocities come from; not
    // owned. Without one, velocities stay as they are.
    void SetVelocitySource(PipeVelocitySource* source) { m_velocitySource = source; }
    // Re-reads the velocity of every pipe whose velocity comes from the
    // tables; false, with the reason and every velocity unchanged, when the
    // tables cannot be read.
    bool RefreshDatabaseVelocities(QString* error = nullptr);
    // After the job's unit changed from `previousUnit`: database velocities
    // are read again, typed velocities (and with `convertLengths` the
    // lengths) are converted.
    bool ConvertUnits(int previousUnit, bool convertLengths, QString* error = nullptr);

    // Leak results and the curve thumbnails they share.
    void ClearResults();

    // The job file.
    bool WriteChunks(CChunkFile& file) const;
    // False, with nothing changed, for a chunk that is not the network's or
    // whose length is not its type's.
    bool ReadChunk(const FileChunk& chunk);

    QList<LeakResult> leakResults;
    QList<PipeRecord> pipes; // a pipe's index is its identity in paths and reports
    CJoinMap joins;
    QList<CLoggerPair> pairList;
    QList<TextComment> textComments; // in the order placed
    QByteArray backgroundPath;
    qint32 backgroundShown = 0;
    qint32 backgroundHorizontalScale = 100; // percent
    qint32 backgroundVerticalScale = 100;   // percent
    QList<QByteArray> passThroughLoggers;
    qint32 prunedPipeCount = 0;

private:
    bool findPipe(const PipeEnd& first, const PipeEnd& second, qsizetype& index, bool& reversed) const;

    PipeVelocitySource* m_velocitySource = nullptr;
};
