#pragma once

#include "document/FrequencyBandArray.h"
#include "common/MessageList.h"
#include "correlation/CorrelationLookAhead.h"
#include "correlation/PairRefusal.h"
#include "correlation/ui/CorrelationRunPool.h"
#include "correlation/ui/PreparedPair.h"
#include "document/PipeDatabase.h"
#include "document/LoggerPair.h"
#include "document/PathSearchCache.h"
#include "document/TopographyTextFile.h"
#include "platform/commands/CommandTarget.h"
#include "platform/docview/View.h"

#include <QByteArray>
#include <QPointer>
#include <QSet>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "document/ui/BellvaneDoc.h"
class CCorrelationAverageGridCell;
class CCorrelationGridCell;
class CCorrelationPipeGridCell;
class CCommonRecordingTimes;
class CCorrelationWorker;
class CExhaustiveCorrelationFrame;
class CLoggerData;
#include "correlation/ui/PrintGrid.h"
class CRecording;
class QPrinter;

// The exhaustive correlation matrix: every logger pair of the job's pair
// list in a row, every recording time the pair's loggers share in a column,
// each cell correlating its pair at its time. Column 0 draws the pair's
// path, column 1 averages the row's confidences.
//
// A run goes along a row time by time while the results count (a cell in the
// leak-location range, or every cell when "Exhaustive Correlation Total
// Cover" is on) and then on to the next pair; with "Use Multi-thread" every
// row starts at once. The run ends when the last row has ended: the rows are
// sorted by their average confidence and the document is told.
class CExhaustiveCorrelationView : public tw::docview::View, public tw::commands::CommandTarget
{
    Q_OBJECT

public:
    enum Resolution : int { kLowResolution = 0, kHighResolution = 1 };

    // Questions above this many pairs under the all-pairs rule.
    static constexpr int kPairsWithoutQuestion = 50;
    // Column 0's heading is padded to this many characters, which sizes the
    // column for a drawing of the path.
    static constexpr int kPipeHeadingWidth = 34;
    static constexpr int kCellMargin = 5;

    // Word-table texts.
    static constexpr int kWordPipeHeading = 232;
    static constexpr int kWordAverageHeading = 355;
    static constexpr int kWordFinished = 424;
    static constexpr int kWordStarted = 425;
    static constexpr int kWordStoppedStatus = 426;
    static constexpr int kWordCorrelationsCaption = 519;
    static constexpr int kWordManyPairs = 521;
    static constexpr int kWordNoRecordingsCaption = 522;
    static constexpr int kWordPassThrough = 524;
    static constexpr int kWordPassThroughCaption = 525;
    static constexpr int kWordPrunedPipes = 526;
    static constexpr int kWordPrunedPipe = 898;
    static constexpr int kWordPrunedPipesCaption = 527;
    static constexpr int kWordNoRecordings = 528;
    static constexpr int kWordPrintFailed = 498;
    static constexpr int kWordPrintCaption = 229;

    // The main menu's Print and Print Preview, run on the active view.
    static constexpr int kPrintCommand = 57607;
    static constexpr int kPrintPreviewCommand = 57609;

    // Opens the correlation window of a finished cell's pair; set by whoever
    // opens this window (the job view), none by default.
    using PairWindowOpener = std::function<void(CCorrelationGridCell& cell)>;

    CExhaustiveCorrelationView(CBellvaneDoc* document, int resolution, CExhaustiveCorrelationFrame* frame,
                               QWidget* parent = nullptr);
    ~CExhaustiveCorrelationView() override;

    CPrintGrid* GetGrid() const { return m_grid; }
    CBellvaneDoc* GetBellvaneDoc() const { return m_document; }
    int GetResolution() const { return m_resolution; }
    bool IsStopped() const { return m_stopped; }
    bool IsRunEnded() const { return m_runEnded; }
    CCorrelationRunPool& GetRunPool() { return *m_pool; }
    void SetPairWindowOpener(PairWindowOpener opener) { m_pairWindowOpener = std::move(opener); }

    // The run.
    void Start();
    bool BuildMatrix();
    void SetUpRow(int row, const CLoggerPair& pair, float length, float velocity, const CFrequencyBandArray& bands,
                  int pathCount);
    // The row of a pair that cannot be correlated: its one cell fails at
    // once with the reason.
    void SetUpRefusedRow(int row, const CLoggerPair& pair, const PairRefusal::Reason& refusal);
    void NextRecording(CCorrelationGridCell* cell);
    void NextPair(CCorrelationGridCell* cell);
    // The paths between the pair's loggers, searched once a run while the
    // layout stays as it is.
    const PathSearchResult& FindPaths(const CLoggerPair& pair);
    void Finish();
    void StopAll();
    // The toolbar's commands.
    void OnStop();
    void OnRestart();
    // Every correlation cell's highlight again (the settings changed), then
    // the end of the run again.
    void UpdateCellHighlights();

    // The matrix.
    CCorrelationPipeGridCell* CreatePipeCell(const CLoggerPair& pair, float length, int pathCount, int row,
                                             int column);
    CCorrelationAverageGridCell* CreateAverageCell(const CLoggerPair& pair, int row, int column);
    CCorrelationGridCell* CreateCorrelationCell(int row, int column, const QByteArray& key, const CLoggerPair& pair);
    void AddColumn(const QString& text, int column);
    void SetColumnHeading(const QByteArray& key, int column);
    int FindColumn(const QByteArray& key) const;
    // The first recording time both loggers hold (after `startAfter` when
    // given) and the two recordings. The times a pair shares are listed once
    // per run.
    bool FindCommonRecording(const QByteArray& first, const QByteArray& second, QByteArray& key,
                             std::shared_ptr<CRecording>& firstRecording,
                             std::shared_ptr<CRecording>& secondRecording,
                             const QByteArray& startAfter = QByteArray());
    void SizeColumns();

    // From the grid and the cells.
    void RefreshColumnResults(int column);
    void OpenPairCorrelation(const QByteArray& first, const QByteArray& second);
    void OpenPairWindow(CCorrelationGridCell& cell);
    void RedrawCell(CCorrelationGridCell* cell);
    // A cell whose run the machine's memory or threads stopped is run again,
    // alone, once the others have ended: the row waits and the walk goes on
    // meanwhile. Not once those late runs have begun, nor after a stop.
    bool CanRetryLater() const { return !m_retrying && !m_stopped; }
    void RetryLater(CCorrelationGridCell* cell);
    // A pair that failed for memory or a thread when tried again: it keeps
    // none of its results, and the run ends short of memory.
    void PairShortOfMemory(const CCorrelationGridCell& cell);
    bool IsShortOfMemory() const { return m_shortOfMemory; }
    // A cell's failure with its reason: an unattended run, which has no
    // matrix to look at, names each failed pair once on standard error. A
    // reason outside the job (`outsideJob`) marks the run as one whose
    // results the job alone does not account for.
    void ReportFailure(const QString& text, bool outsideJob);
    // Whether a pair of the run failed for a cause outside the job.
    bool FailedOutsideJob() const { return m_failedOutsideJob; }
    void ShowResultText(const QString& text);

    // The job's loggers changed: renamed ones (the hint's renames, see
    // CLoggerRenamesHint) take their new names in every cell and in the
    // run's own lists, so the matrix names the pairs as the layout does.
    void OnUpdate(tw::docview::View* sender, qintptr hint, QObject* hintObject) override;
    void RenameLoggers(const tw::document::LoggerRenames& renames);

    // Prints the matrix; a failure is reported.
    bool Print(QPrinter& printer);
    // The print dialog, then the matrix on the printer chosen.
    void OnFilePrint();
    void OnFilePrintPreview();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // A pair's two logger names, first and second.
    using PairNames = std::pair<QByteArray, QByteArray>;
    static PairNames NamesOf(const CLoggerPair& pair) { return {pair.loggerA, pair.loggerB}; }

    void StartRow(int row, const CLoggerPair& candidate);
    // Prepared as the job is at the time: for the look-ahead, and again
    // when the walk reaches the pair's row (the job may have changed).
    PreparedPair Prepared(const CLoggerPair& candidate);
    // Everything of a cell's run but its bands, which the cell keeps as well
    // (CCorrelationGridCell::SetBands); set after the recordings, whose rate
    // they are clamped to.
    void ConfigureWorker(CCorrelationWorker& worker, float length, float velocity,
                         const std::shared_ptr<CRecording>& first, const std::shared_ptr<CRecording>& second) const;
    PairRefusal::Reason RecordingsRefusal(const CLoggerPair& pair, const CRecording& first, const CRecording& second,
                                          const CCorrelationWorker& worker) const;
    // A run that walks the pairs one after the other queues the cells it
    // will reach on the look-ahead, so that every thread correlates a cell
    // of its own: enough to keep the threads busy while the walk goes on.
    void PlanAhead();
    void PlanPair(const CLoggerPair& candidate);
    void DropAhead(const CLoggerPair& pair);
    void DropAllAhead();
    void EndLookAhead();
    static QByteArray AheadKey(const CLoggerPair& pair, const QByteArray& recordingKey);
    void ConfigureAndStart(CCorrelationGridCell& cell, float length, float velocity, const CFrequencyBandArray& bands,
                           const std::shared_ptr<CRecording>& first, const std::shared_ptr<CRecording>& second);
    void SetStatusStarted(const QByteArray& first, const QByteArray& second);
    void SetStatusText(const QString& text);
    void ClearLeakResults();
    // The last row ended: the cells waiting to be tried again run one after
    // the other, then the run ends.
    void EndWalk();
    // The leak results in the order of one thread's walk: pair by pair as
    // the pair list has them, each pair's recording times along its row.
    using WalkPlace = std::pair<qsizetype, qsizetype>;
    void PutLeakResultsInWalkOrder();
    WalkPlace WalkPlaceOf(const LeakResult& result) const;
    void EndRun();
    void SortRows();
    int RecordingCount() const;
    bool AllPairsRuleInForce() const;
    // Rows and columns enough to hold the place.
    void EnsurePlace(int row, int column);
    // Only while the matrix is built.
    const std::vector<QByteArray>& WalkOrderOf(const QByteArray& name, const CLoggerData& logger);
    QList<CCorrelationGridCell*> CorrelationCells() const;

    // Declared before the grid: the grid's cells leave the pool as they go.
    std::unique_ptr<CCorrelationRunPool> m_pool;
    QPointer<CPrintGrid> m_grid;
    int m_minimumColumnWidth = -1;
    QPointer<CExhaustiveCorrelationFrame> m_frame;
    QPointer<CBellvaneDoc> m_document;
    int m_resolution = kHighResolution;
    bool m_stopped = false;
    bool m_runEnded = false;
    // Rows of a multi-thread run that have not ended yet.
    int m_rowsRunning = 0;
    // The band-pass bands of the materials met in the run, read once.
    CPipeNetwork::MaterialBands m_materialBands;
    PathSearchCache m_pathSearches;
    // The recording times of each pair (first and second logger) of the run.
    std::map<PairNames, std::shared_ptr<const CCommonRecordingTimes>> m_commonTimes;
    // Each pair's place in the run's pair list (the first, for a pair listed
    // twice).
    std::map<PairNames, qsizetype> m_pairPlaces;
    // While the matrix is built, each logger's recording keys in the order
    // of its walk, read once for all the pairs it belongs to.
    std::optional<std::map<QByteArray, std::vector<QByteArray>>> m_walkOrders;
    PairWindowOpener m_pairWindowOpener;
    // The look-ahead of a run that walks the pairs one after the other, the
    // index of the next pair of the list to queue, and the queued runs by
    // pair and recording time, each until its cell takes it. A cell whose
    // pair changed meanwhile makes its own run (the worker compares).
    std::shared_ptr<CCorrelationLookAhead> m_lookAhead;
    qsizetype m_nextAheadPair = 0;
    std::map<QByteArray, CCorrelationLookAhead::Ticket> m_ahead;
    // While a run lasts: an unreachable database is reported once, and the
    // pairs refused for their recordings are told when it ends.
    std::optional<tw::document::DatabaseMessagesOnce> m_databaseMessages;
    CMessageList m_refusals;
    QSet<QString> m_failuresTold;
    // Cells to run again once the walk has ended, whether those runs have
    // begun, whether any pair failed for all that and which.
    std::deque<CCorrelationGridCell*> m_retries;
    bool m_retrying = false;
    bool m_shortOfMemory = false;
    std::set<PairNames> m_pairsShortOfMemory;
    bool m_failedOutsideJob = false;
};
