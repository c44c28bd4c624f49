#pragma once

#include "document/DataConvert.h"
#include "document/FrequencyBandArray.h"
#include "document/JoinMap.h"
#include "document/LeakResult.h"
#include "document/LeakCheckSettings.h"
#include "document/LoggerPair.h"
#include "document/PathSearch.h"
#include "document/PipeList.h"
#include "document/PipeRecord.h"
#include "document/PipeVelocitySource.h"
#include "document/TextComment.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>

class CChunkFile;
class CLoggerMap;
class CReportCells;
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
    // Paths, pair lists and reports name a pipe by a 16-bit index, so a
    // network holds at most this many pipes.
    static constexpr qsizetype kMaxPipes = qsizetype(std::numeric_limits<qint16>::max()) + 1;
    bool IsFull() const { return pipes.size() >= kMaxPipes; }
    // False, adding nothing, when the network is full.
    bool AddPipe(PipeRecord pipe)
    {
        if (IsFull())
            return false;
        pipes.append(std::move(pipe));
        return true;
    }
    bool RemoveAllPipes();
    bool RemoveAllJoins();
    // The smallest id from 0 up that no join holds.
    qint16 GetFreeJoinId() const;
    // The percentages are held to 1..1000 (BoundedBackgroundPercent).
    bool SetBackground(qint32 shown, const QByteArray& path, qint32 horizontalPercent, qint32 verticalPercent);
    // A background size percentage as the layout draws it: 1 to 1000, so a
    // damaged file can neither hide the picture nor ask for a huge one.
    static qint32 BoundedBackgroundPercent(qint32 percent);

    // A pipe length or velocity as the network keeps it: a number that is
    // not finite or is below 0, which no typed value is and only a damaged
    // file holds, is taken as 0, as a pipe without one has.
    static float UsableMeasure(float value) { return std::isfinite(value) && value > 0 ? value : 0.0f; }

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
    // tables cannot be read. A pipe the tables cannot give its velocity
    // keeps the one it has, and paths over it are refused (GetPathVelocity)
    // until the next refresh.
    bool RefreshDatabaseVelocities(QString* error = nullptr);
    // Whether a velocity given as a number (`given`) is the tables' number
    // (`tables`), as far as the number was given.
    using SameVelocity = std::function<bool(float given, float tables)>;
    // For pipes whose velocities were given as numbers, with no word of
    // where they came from (a topography file): each pipe whose number is
    // the tables' for its material and diameter is marked as coming from
    // the tables and takes their exact number; every other pipe keeps its
    // number, marked as typed. Without the tables nothing can be matched:
    // every pipe keeps its number, marked as typed.
    void MarkDatabaseVelocities(const SameVelocity& same);
    // Call after "Job Measurement Units" changed from `previousUnit`:
    // database velocities are read again in the new unit, typed velocities
    // (and with `convertLengths` the lengths) are converted. All or nothing:
    // when the tables cannot be read, false with the reason in `error`, no
    // pipe changed and "Job Measurement Units" set back to `previousUnit`.
    // CBellvaneDoc::ConvertUnits also tells the user.
    bool ConvertUnits(int previousUnit, bool convertLengths, QString* error = nullptr);

    // Leak results and the curve thumbnails they share.
    void ClearResults();

    // The job file.
    bool WriteChunks(CChunkFile& file) const;
    // False, with nothing changed, for a chunk that is not the network's or
    // is shorter than its type's record (bytes beyond the record are
    // ignored), and for a pipe chunk when the network is full.
    bool ReadChunk(const FileChunk& chunk);

    QList<LeakResult> leakResults;
    CPipeList pipes; // a pipe's index is its identity in paths and reports
    CJoinMap joins;
    QList<CLoggerPair> pairList;
    QList<TextComment> textComments; // in the order placed
    QByteArray backgroundPath;
    qint32 backgroundShown = 0;
    qint32 backgroundHorizontalScale = 100; // percent
    qint32 backgroundVerticalScale = 100;   // percent
    QList<QByteArray> passThroughLoggers;
    qint32 prunedPipeCount = 0;


    // ---- Paths between loggers, path velocity and leak results ----------
    // Curve thumbnails of leak results are drawn in a box of this size.
    static constexpr int kCurveWidth = 154;
    static constexpr int kCurveHeight = 30;

    // Every simple path of enabled pipes between the pair's loggers, the
    // shortest one chosen; its pipes, from logger A to B, in the result's
    // pair. The pair's own path is not used.
    PathSearchResult FindPaths(const CLoggerPair& pair) const;
    // The total length of the pair's path (searched when the pair has none);
    // false with `length` untouched when there is no path. `search` gets the
    // search made, if one was.
    bool GetPathLength(const CLoggerPair& pair, float& length, PathSearchResult* search = nullptr) const;
    // The band-pass bands of a material as read from the data source, and
    // why a row of them was left out, if one was.
    struct MaterialBandRows
    {
        CFrequencyBandArray bands;
        QString refusedRow;
    };
    using MaterialBands = std::map<int, MaterialBandRows>;
    // Why the pipe-materials tables cannot serve a path: they could not be
    // read at all (`unreadable`, with the reason where there is one), or
    // they lack a row its pipes need or left such a row out for a value it
    // holds (the reason names the row).
    struct TablesFault
    {
        bool unreadable = false;
        QString reason;
        // The database's own box told the cause just now.
        bool toldNow = false;
    };
    // Also the length-weighted sound velocity of the path (the plain mean
    // for a path of no length) and the band-pass bands of its materials,
    // each added once. False when there is no path, and, with `tablesFault`
    // filled, when the tables cannot serve it: they could not be read (the
    // error was shown), or a band row of a pipe's material, or the velocity
    // row of a pipe whose velocity comes from the tables, was left out or
    // is missing. A run over many paths passes `knownBands`, kept between
    // the calls: the data source is then read only for materials not met
    // before.
    bool GetPathVelocity(const CLoggerPair& pair, float& length, float& velocity, CFrequencyBandArray& bands,
                         PathSearchResult* search = nullptr, MaterialBands* knownBands = nullptr,
                         TablesFault* tablesFault = nullptr) const;
    // Places a peak `distance` from logger A along the search's chosen path
    // as a leak result. The first peak of a correlation passes no curve; the
    // curve returned is then shared by the correlation's further peaks.
    // A peak beyond the path adds nothing. User-interface thread only.
    std::shared_ptr<const QByteArray> AddLeakResult(const PathSearchResult& search, float distance, qintptr source,
                                                    const QByteArray& label, float confidence,
                                                    std::shared_ptr<const QByteArray> curve, const float* samples,
                                                    int sampleCount, bool crossCheck);
    void AddResult(LeakResult result, bool crossCheck);
    // Marks the results of the pair (in this order), label and distance.
    bool MarkResult(const CLoggerPair& pair, float distance, const QByteArray& label, bool clearFirst);
    void ClearResultMarks();
    // A curve as the thumbnail bytes: per sample (bit 7 starting a column)
    // or, for more than four samples a column, four bytes per column.
    static QByteArray ReduceWaveform(const float* samples, int count, int width, int height, bool squared = true);

    // ---- Survey sweep and correlation pair lists ------------------------
    // Where the star's join is placed, in layout units.
    static constexpr qint32 kSurveySweepJoinX = 200;
    static constexpr qint32 kSurveySweepJoinY = 175;

    void BuildSurveySweep(const CLoggerMap& loggers);
    void BuildSurveySweepStar(const CLoggerMap& loggers);
    void BuildSurveySweepChain(const CLoggerMap& loggers);
    // `userLayout`: the layout was drawn by the user, not generated.
    bool BuildCorrelationPairs(const CLoggerMap& loggers, bool userLayout);
    void RemoveDuplicatePipes();
    void CollectPassThroughLoggers(const CLoggerMap& loggers);
    void PruneDeadEnds();
    bool BuildAllPairs(const CLoggerMap& loggers);
    bool BuildCoveringPairs();
    bool ArePipesAdjacent(qint16 first, qint16 second, bool passLoggers, const QList<QByteArray>* passList) const;
    bool CheckPipesBetweenLoggers() const;
    bool AllPipesUsed(int uses) const;
    bool ContainsPair(const CLoggerPair& pair) const;
    bool GetNextPair(CLoggerPair& next, const CLoggerPair& current) const;

    // How many chosen pairs' paths include each pipe (disabled pipes 2).
    QList<qint16> pipeUseCounts;

    // ---- Leak result cross-check ----------------------------------------
    // The distinct recording keys of the job's loggers.
    using RecordingKeySource = std::function<QList<QByteArray>()>;
    void SetRecordingKeySource(RecordingKeySource source) { m_recordingKeySource = std::move(source); }
    void ConfirmByRecordings(const QList<QByteArray>& recordingKeys, const LeakCheckSettings& settings);
    void CrossCheckResults(const QList<QByteArray>& recordingKeys, const LeakCheckSettings& settings);
    // With the job's recording keys and the program's settings.
    void CrossCheckResults();

    // ---- Printed reports -------------------------------------------------
    // A section of the pipes: number, length, diameter range, material and
    // velocity; with `path`, only the pipes of it. Without the materials
    // tables the error is shown and the rows keep empty range and material.
    void FillPipeReport(CReportCells& table, const QList<qint16>* path = nullptr) const;
    // A section of the leak results inside the leak-location range; with
    // `path`, only those on its pipes. A result keeps its number in the
    // whole list, so "L3" is the third result even when others are left out.
    void FillResultReport(CReportCells& table, const QList<qint16>* path = nullptr) const;

private:
    // Runs `use` with the velocity source open; false, with the reason when
    // there is one, when there is no source or it cannot be read.
    bool withVelocitySource(QString* error, const std::function<void()>& use);
    QList<qint16> PathOf(const CLoggerPair& pair, PathSearchResult* search) const;
    float SumOfLengths(const QList<qint16>& path) const;
    bool FindUnderusedPipe(qint16& pipe) const;
    void AddPathUse(const QList<qint16>& path);

    RecordingKeySource m_recordingKeySource;
    bool findPipe(const PipeEnd& first, const PipeEnd& second, qsizetype& index, bool& reversed) const;

    PipeVelocitySource* m_velocitySource = nullptr;
    // The materials and diameter ranges (in that order) whose velocities
    // the last refresh could not take from the tables, with why.
    std::map<std::pair<qint32, qint32>, TablesFault> m_velocityFaults;
};
