#pragma once

#include "correlation/CorrelationWorker.h"
#include "correlation/PairRefusal.h"
#include "correlation/ui/CellCurve.h"
#include "document/LoggerPair.h"
#include "platform/grid/GridCellBase.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "document/ui/BellvaneDoc.h"
class CCorrelationAverageGridCell;
class CCorrelationPipeGridCell;
class CCorrelationRunPool;
class CExhaustiveCorrelationView;

// One cell of the exhaustive correlation matrix: the correlation of the
// row's logger pair for one recording time, run by a worker of its own, and
// its result as a small graph.
//
// The worker's thread only correlates; it hands back its progress and an
// immutable result, which reach the cell on the user-interface thread by
// queued calls. Everything else the cell does (its texts and colours, the
// leak results it adds to the job, the row's pipe and average cells, the
// scheduling of the next cell) happens there. What only reads the result
// (the peaks' confidences, the thumbnail of the curve) is worked out on the
// worker's thread before the hand-over, so the user-interface thread, which
// serves every cell of the matrix, is not held up by it.
class CCorrelationGridCell : public tw::grid::GridCellBase
{
public:
    // Word-table texts: the run was stopped; the run failed; the machine
    // stood in the way and the cell runs again once the others have ended.
    static constexpr int kWordStopped = 480;
    static constexpr int kWordFailed = 427;
    static constexpr int kWordWaiting = 865;
    static const QColor kGraphGreen;
    static const QColor kProgressBlue;

    CCorrelationGridCell();
    ~CCorrelationGridCell() override;

    void SetPipeCell(CCorrelationPipeGridCell* cell) { m_pipeCell = cell; }
    void SetAverageCell(CCorrelationAverageGridCell* cell) { m_averageCell = cell; }
    void SetFirstOfRow(bool first) { m_firstOfRow = first; }
    CCorrelationPipeGridCell* GetPipeCell() const { return m_pipeCell; }
    CCorrelationAverageGridCell* GetAverageCell() const { return m_averageCell; }
    bool IsFirstOfRow() const { return m_firstOfRow; }

    // Where the cell stands and what it correlates; the view fills these
    // before the run. Without a notify view the cell schedules nothing;
    // without a pool its run starts at once.
    void SetPlace(int row, int column);
    int GetRow() const { return m_row; }
    int GetColumn() const { return m_column; }
    void SetDocument(CBellvaneDoc* document) { m_document = document; }
    void SetRecordingName(const QByteArray& name) { m_recordingName = name; }
    const QByteArray& GetRecordingName() const { return m_recordingName; }
    void SetPair(const CLoggerPair& pair) { m_pair = pair; }
    const CLoggerPair& GetPair() const { return m_pair; }
    // The pair under the loggers' new names; a failed cell names it so.
    void RenamePair(const CLoggerPair& pair);
    void SetColumnNumber(int number) { m_columnNumber = number; }
    int GetColumnNumber() const { return m_columnNumber; }
    void SetNotifyView(CExhaustiveCorrelationView* view);
    void SetRunPool(CCorrelationRunPool* pool) { m_pool = pool; }

    // The run's bands, kept so that the row's next cell runs with the same.
    void SetBands(const CFrequencyBandArray& bands);
    const CFrequencyBandArray& GetBands() const { return m_bands; }
    // Paths between the pair's loggers, for the pair's correlation window.
    void SetPathCount(int count) { m_pathCount = count; }
    int GetPathCount() const { return m_pathCount; }

    // Why the pair, or this recording time of it, cannot be correlated; the
    // run of a cell with a reason fails at once. Empty by default.
    void SetRefusal(const PairRefusal::Reason& reason) { m_refusal = reason; }

    // A worker set up as every cell's own before the view configures it.
    static std::unique_ptr<CCorrelationWorker> NewWorker();
    CCorrelationWorker& GetWorker() { return *m_worker; }
    const CCorrelationWorker& GetWorker() const { return *m_worker; }

    // Asks for the run: through the pool when the cell has one.
    void StartWork();
    // Runs again a cell whose run the machine's memory or threads stopped,
    // its own run this time, not one made ahead.
    void Retry();
    // The run begins: "Correlating" in red, then the worker's run.
    void BeginRun();
    // Asks a run in progress (or waiting in the pool) to stop.
    void Stop();

    bool IsRunning() const { return m_running; }
    bool IsFinished() const { return m_finished; }
    int GetProgress() const { return m_progress; }
    // The finished run's correlator; null before one.
    std::shared_ptr<const CCrossCorrelator> GetResult() const { return m_result; }
    const std::vector<float>& GetPeakConfidences() const { return m_confidences; }
    QColor GetGraphColour() const { return m_graphColour; }

    bool UpdateHighlight();
    void PassResultToRowCells();
    // The pair, the cell's text and the peak positions; a failed cell's text
    // alone, which names the pair.
    QString ResultText() const;
    void ShowResultText();
    void OpenPairWindow();

    // What the user-interface thread takes from a finished run.
    struct PreparedRun
    {
        CorrelationRunEnd end;
        // Of every peak of a done run, in peak order.
        std::vector<float> confidences;
        // The curve's thumbnail for the layout's leak marks, drawn squared
        // or not as `squaredThumbnail` says; null when the run is not done.
        std::shared_ptr<const QByteArray> thumbnail;
        bool squaredThumbnail = true;
    };
    // Works out the read-only parts of a finished run's result; called on
    // the worker's thread.
    static PreparedRun Prepare(const CorrelationRunEnd& end, bool squaredThumbnail);

    // The end of the worker's run, on the user-interface thread.
    void OnRunEnded(const CorrelationRunEnd& end);
    void OnRunEnded(const PreparedRun& run);
    void OnProgress(std::uint64_t runId, int percent);

    bool draw(QPainter& painter, int row, int column, const QRect& rect, bool eraseBackground = true) override;
    void onClick(const QPoint& point) override;
    void onDblClick(const QPoint& point) override;

    // The graph's background colour at its top: each channel moved half way
    // to white three times.
    static QColor Tint(const QColor& colour);

private:
    void OnStopped();
    void OnFinished(const PreparedRun& run);
    void ShowReason(const QString& what, const PairRefusal::Reason& reason);
    // The pair, "failed" and the failure's reason.
    void ShowFailure();
    void AddLeakResults(const PreparedRun& run);
    float BestConfidence() const;
    const CCellCurve& CurveForMode(int mode);
    void DrawGraph(QPainter& painter, const QRect& rect);
    void DrawGradient(QPainter& painter, const QRect& rect) const;
    void DrawTimeBands(QPainter& painter, const QRect& rect) const;
    void DrawCurve(QPainter& painter, const CCellCurve& curve, const QRect& rect, bool fill) const;
    void Redraw();

    CCorrelationPipeGridCell* m_pipeCell = nullptr;
    CCorrelationAverageGridCell* m_averageCell = nullptr;
    QPointer<CBellvaneDoc> m_document;
    int m_row = -1;
    int m_column = -1;
    QByteArray m_recordingName;
    CLoggerPair m_pair;
    int m_columnNumber = 0;
    QPointer<CExhaustiveCorrelationView> m_notifyView;
    CCorrelationRunPool* m_pool = nullptr;
    CFrequencyBandArray m_bands;
    int m_pathCount = 1;
    PairRefusal::Reason m_refusal;
    // Why the last run failed; empty unless it did.
    PairRefusal::Reason m_failure;
    bool m_running = false;
    bool m_finished = false;
    int m_progress = 0;
    QColor m_graphColour;
    bool m_firstOfRow = false;
    bool m_fill = false;
    std::shared_ptr<const CCrossCorrelator> m_result;
    std::vector<float> m_confidences;
    std::optional<CCellCurve> m_distanceCurve;
    std::optional<CCellCurve> m_timeCurve;
    std::optional<CCellCurve> m_absoluteTimeCurve;

    // Queued calls from the worker's thread go to this object: destroyed
    // after the worker (whose thread has then ended), it takes any call
    // still waiting with it.
    std::unique_ptr<QObject> m_receiver;
    std::unique_ptr<CCorrelationWorker> m_worker;
    // "Square Correlation Curve" when the run began, for the thumbnail made
    // on the worker's thread.
    std::atomic<bool> m_squaredThumbnail{true};
};
