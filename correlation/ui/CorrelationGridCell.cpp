/*
 * Runs the correlation of one logger pair and recording in a cell of the exhaustive matrix, and
 * shows its progress, its result or the reason it failed. StartWork leads, through the pool if
 * there is one, to BeginRun; the worker's notices are then queued to the cell's receiver object
 * and arrive in OnProgress and OnRunEnded. A finished run places its peaks on the layout, passes
 * its best confidence to the row's pipe and average cells and tells the view to move on. Cell
 * state is changed on the receiver's thread, while the worker's thread prepares the thumbnail and
 * confidences beforehand. Painting draws from the stored result.
 */
#include "correlation/ui/CorrelationGridCell.h"

#include "charts/ChartPalette.h"
#include "common/AppSettings.h"
#include "correlation/ui/CorrelationAverageGridCell.h"
#include "correlation/ui/CorrelationPipeGridCell.h"
#include "correlation/ui/CorrelationRunPool.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "correlation/ui/PairRefusalBox.h"
#include "correlation/ui/LeakRange.h"
#include "correlation/ui/PrintGrid.h"
#include "document/DataConvert.h"
#include "document/ModelServices.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The cell's own worker is made for one high-resolution run without overlap
// or window, with the coherence weighting; the view sets the run's pipe,
// recordings, bands and mode before each start.
constexpr int kCellMode = 1;
constexpr int kCellOverlap = 0;
constexpr int kCellWindowType = 0;
constexpr int kCellWeighting = 3;

// "Exhaustive Correlation Display Mode".
constexpr int kTimeGraph = 1;
constexpr int kAbsoluteTimeGraph = 2;

QString Word(int number)
{
    return tw::text::decodeCp1252(tw::document::WordText(number));
}

QString PairText(const CLoggerPair& pair)
{
    return tw::text::decodeCp1252(pair.loggerA + " -> " + pair.loggerB);
}

// Without settings the mode is 0, which CurveForMode draws as the distance graph, like each value
// other than 1 and 2.
int DisplayMode()
{
    const CAppSettings* settings = GetAppSettings();
    return settings ? settings->exhaustiveCorrelationDisplayMode : 0;
}

bool TotalCover()
{
    const CAppSettings* settings = GetAppSettings();
    return settings && settings->exhaustiveCorrelationTotalCover;
}

// "Square Correlation Curve", as the layout's leak marks draw the curve.
bool SquaredThumbnail()
{
    // Without settings the curve counts as squared, whereas total cover counts as off.
    const CAppSettings* settings = GetAppSettings();
    return !settings || settings->squareCorrelationCurve;
}

}

const QColor CCorrelationGridCell::kGraphGreen(0, 100, 0);
const QColor CCorrelationGridCell::kProgressBlue(0, 0, 160);

CCorrelationGridCell::CCorrelationGridCell()
    : m_graphColour(kGraphGreen),
      m_receiver(std::make_unique<QObject>()),
      m_worker(NewWorker())
{
    QObject* receiver = m_receiver.get();
    // Both notices are queued to the receiver, so they are handled on its thread. Qt drops calls
    // still queued for an object that is destroyed, so none reaches a cell that is gone.
    m_worker->SetNotifications(
        [this, receiver](std::uint64_t runId, int percent) {
            QMetaObject::invokeMethod(receiver, [this, runId, percent] { OnProgress(runId, percent); },
                                      Qt::QueuedConnection);
        },
        [this, receiver](const CorrelationRunEnd& end) {
            // The costly part is done here, on the worker's thread, to keep the window responsive.
            // The squaring choice comes from the atomic copy that BeginRun made, so the settings
            // are not read from this thread.
            PreparedRun run = Prepare(end, m_squaredThumbnail.load());
            QMetaObject::invokeMethod(
                receiver, [this, run = std::move(run)] { OnRunEnded(run); }, Qt::QueuedConnection);
        });
}

CCorrelationGridCell::~CCorrelationGridCell()
{
    // The cell leaves the pool first, while its worker still exists.
    if (m_pool)
        m_pool->Forget(this);
    // The worker goes first: its thread ends before the receiver of its
    // notices does.
    m_worker.reset();
}

std::unique_ptr<CCorrelationWorker> CCorrelationGridCell::NewWorker()
{
    return std::make_unique<CCorrelationWorker>(kCellMode, kCellOverlap, kCellWindowType, kCellWeighting, false);
}

void CCorrelationGridCell::SetPlace(int row, int column)
{
    m_row = row;
    m_column = column;
}

void CCorrelationGridCell::SetBands(const CFrequencyBandArray& bands)
{
    m_bands = bands;
    m_worker->SetBands(m_bands);
}

void CCorrelationGridCell::SetNotifyView(CExhaustiveCorrelationView* view)
{
    m_notifyView = view;
}

// With a pool the cell may wait its turn, and Stop can still withdraw it; without one the run
// begins at once.
void CCorrelationGridCell::StartWork()
{
    if (m_pool)
        m_pool->Submit(this);
    else
        BeginRun();
}

void CCorrelationGridCell::BeginRun()
{
    // Set before the worker starts, since Prepare's caller on the worker's thread reads it when
    // the run ends.
    m_squaredThumbnail = SquaredThumbnail();
    m_running = true;
    m_progress = 0;
    m_failure = {};
    setText(Word(CExhaustiveCorrelationView::kWordStarted));
    setToolTip(QString());
    setTextColour(QColor(255, 0, 0));
    Redraw();
    // The refusal is tested first, so a refused pair never starts its worker.
    if (!m_refusal.isEmpty() || m_worker->StartWork() == 0) {
        // Nothing to run, or no thread for the run: it fails as a run would.
        CorrelationRunEnd end;
        end.result = kCorrelationFailed;
        // Only a run that got no thread asks for a shortage. OnFinished puts a shortage before a
        // refusal, so setting one here for a refused pair would hide the pair's own reason.
        if (m_refusal.isEmpty())
            end.shortage = CCorrelationWorker::WhyNoThread();
        // Queued rather than called, so BeginRun returns before the end is handled, as it does
        // with a real run. A row of refused pairs thus cannot nest one end inside another.
        QMetaObject::invokeMethod(m_receiver.get(), [this, end] { OnRunEnded(end); }, Qt::QueuedConnection);
    }
}

void CCorrelationGridCell::Retry()
{
    // The look-ahead is emptied before the cell starts again; the new run takes the same way
    // through the pool as the first.
    m_worker->SetLookAhead({});
    StartWork();
}

void CCorrelationGridCell::Stop()
{
    if (m_pool && m_pool->Withdraw(this)) {
        // Never started: it shows what a stopped run shows.
        OnStopped();
        return;
    }
    // Cancel only asks. The cell stays running until the cancelled end arrives in OnRunEnded,
    // which then calls OnStopped.
    if (m_running)
        m_worker->Cancel();
}

void CCorrelationGridCell::OnProgress(std::uint64_t, int percent)
{
    // A notice queued before the end of the run may arrive after it, and must not redraw a cell
    // that is done.
    if (!m_running)
        return;
    m_progress = std::clamp(percent, 0, 100);
    Redraw();
}

// Uses no member of the cell, which is what lets it run on the worker's thread. A cancelled or
// failed run comes back with its end alone, without confidences or thumbnail.
CCorrelationGridCell::PreparedRun CCorrelationGridCell::Prepare(const CorrelationRunEnd& end, bool squaredThumbnail)
{
    PreparedRun run;
    run.end = end;
    run.squaredThumbnail = squaredThumbnail;
    if (end.result != kCorrelationDone || !end.correlator)
        return run;
    const CCrossCorrelator& result = *end.correlator;
    try {
        // One confidence for each peak, in the order of the peaks: AddLeakResults pairs them by
        // index, and the first one serves as the cell's best confidence.
        for (std::size_t j = 0; j < result.GetPeaks().size(); ++j)
            run.confidences.push_back(result.GetFoundPeakConfidence(int(j)));
        const std::vector<float>& curve = result.GetCorrelationCurve();
        run.thumbnail = std::make_shared<const QByteArray>(CPipeNetwork::ReduceWaveform(
            curve.data(), int(curve.size()), CPipeNetwork::kCurveWidth, CPipeNetwork::kCurveHeight, squaredThumbnail));
    } catch (const std::bad_alloc&) {
        // The run's end must still reach the cell, or the matrix would wait
        // for it for ever.
        PreparedRun failed;
        // The new end carries no correlator, so OnFinished takes the failure branch, and the
        // shortage lets the view try the cell again later.
        failed.end.runId = end.runId;
        failed.end.shortage = CorrelationShortage::Memory;
        return failed;
    }
    return run;
}

// For an end that did not come through the worker's notice, such as the one BeginRun makes; the
// preparation then happens on the calling thread.
void CCorrelationGridCell::OnRunEnded(const CorrelationRunEnd& end)
{
    OnRunEnded(Prepare(end, SquaredThumbnail()));
}

void CCorrelationGridCell::OnRunEnded(const PreparedRun& run)
{
    const CorrelationRunEnd& end = run.end;
    // The pool hears of each end, whether done, failed or cancelled, and before the cell or the
    // view does anything further with it.
    if (m_pool)
        m_pool->Ended(this);
    if (end.result == kCorrelationCancelled) {
        // A stopped cell does not move the matrix run on.
        OnStopped();
        return;
    }
    OnFinished(run);
}

void CCorrelationGridCell::OnStopped()
{
    m_running = false;
    setText(Word(kWordStopped));
    setTextColour(Qt::black);
    Redraw();
}

// The cell takes over the result or the failure only while it counts as running. The row cells and
// the view are served after that in either case, except when the cell is put off for a retry.
void CCorrelationGridCell::OnFinished(const PreparedRun& run)
{
    const CorrelationRunEnd& end = run.end;
    bool highlighted = false;
    if (m_running) {
        m_running = false;
        QString shown;
        if (end.result == kCorrelationDone && end.correlator) {
            m_finished = true;
            m_result = end.correlator;
            m_confidences = run.confidences;
            // A run can be done without a peak. The cell then shows no text, adds nothing to the
            // average and is not highlighted.
            if (!m_confidences.empty()) {
                AddLeakResults(run);
                shown = QString::fromLatin1(tw::document::FormatC("%.1f%%", double(m_confidences.front())));
                if (m_averageCell)
                    m_averageCell->AddConfidence(m_confidences.front());
                highlighted = UpdateHighlight();
            }
        } else {
            const bool shortage = end.shortage != CorrelationShortage::None;
            // A shortage goes first, then the refusal known before the run, and only then the
            // general reason of a failed run.
            const PairRefusal::Reason reason = shortage            ? PairRefusal::OfShortage(end.shortage)
                                               : m_refusal.isEmpty() ? PairRefusal::RunFailed()
                                                                     : m_refusal;
            if (shortage && m_notifyView && m_notifyView->CanRetryLater()) {
                // The machine stood in the way, not the job: the cell runs
                // again once the others have ended, and the walk goes on.
                ShowReason(Word(kWordWaiting), reason);
                setTextColour(Qt::black);
                Redraw();
                m_notifyView->RetryLater(this);
                // Returns before m_failure is set, so the cell does not count as failed, and
                // before the calls below, because RetryLater takes the place of NextRecording or
                // NextPair here.
                return;
            }
            m_failure = reason;
            ShowFailure();
            // ShowFailure has already set the text; it is read back so that the setText below does
            // not wipe it.
            shown = text();
            if (m_notifyView) {
                if (shortage)
                    m_notifyView->PairShortOfMemory(*this);
                m_notifyView->ReportFailure(toolTip(), reason.outsideJob);
            }
        }
        setText(shown);
        setTextColour(Qt::black);
        Redraw();
    }
    // The cell marked as first of its row fills the pipe and average cells by itself; other cells
    // do so when they are clicked.
    if (m_firstOfRow)
        PassResultToRowCells();
    if (m_notifyView) {
        // A highlighted result, or total cover, moves on to the next recording; otherwise the view
        // goes to the next pair. A failed run is never highlighted, so without total cover it also
        // leads to the next pair.
        if (highlighted || TotalCover())
            m_notifyView->NextRecording(this);
        else
            m_notifyView->NextPair(this);
    }
}

void CCorrelationGridCell::ShowFailure()
{
    ShowReason(PairText(m_pair) + QLatin1Char(' ') + Word(kWordFailed), m_failure);
}

void CCorrelationGridCell::RenamePair(const CLoggerPair& pair)
{
    m_pair = pair;
    // Only a failure's text contains the pair's names, so only that has to be made anew. BeginRun
    // clears the failure, so a running cell keeps its text.
    if (!m_running && !m_failure.isEmpty())
        ShowFailure();
}

// The reason in brief reads in the cell, on as many lines as the cell's
// width asks (a row is twice a heading's height, and the pipe column that a
// refused pair's cell takes is narrow); the whole of it, the file named,
// where the mouse rests on the cell.
void CCorrelationGridCell::ShowReason(const QString& what, const PairRefusal::Reason& reason)
{
    setFormat(kDefaultFormat | Qt::TextWordWrap);
    setText(what + QStringLiteral(": ") + reason.brief);
    setToolTip(what + QStringLiteral(": ") + reason.full);
}

// The pair's path is taken as it is now, just before its results are placed
// on it, so a layout edited during the run places them on the path as it
// is; the run's view searches each pair once while the layout stays.
void CCorrelationGridCell::AddLeakResults(const PreparedRun& run)
{
    if (!m_document)
        return;
    CPipeNetwork& network = m_document->GetPipeNetwork();
    const PathSearchResult search = m_notifyView ? m_notifyView->FindPaths(m_pair) : network.FindPaths(m_pair);
    const std::vector<float>& curve = m_result->GetCorrelationCurve();
    // The thumbnail made on the worker's thread, unless the setting it was
    // made for changed since (the network then makes it again).
    std::shared_ptr<const QByteArray> thumbnail =
        run.squaredThumbnail == SquaredThumbnail() ? run.thumbnail : nullptr;
    const auto& peaks = m_result->GetPeaks();
    // Each call returns the thumbnail it used and the next call gets it, so the curve is reduced
    // at most once for all peaks if the network makes it. Indexing m_confidences by peak relies on
    // Prepare having filled one for each.
    for (std::size_t j = 0; j < peaks.size(); ++j)
        thumbnail = network.AddLeakResult(search, peaks[j].position, 0, m_recordingName, m_confidences[j], thumbnail,
                                          curve.data(), int(curve.size()), false);
    m_document->PostLayoutRedraw();
}

float CCorrelationGridCell::BestConfidence() const
{
    return m_confidences.empty() ? 0.0f : m_confidences.front();
}

bool CCorrelationGridCell::UpdateHighlight()
{
    if (!m_finished)
        return false;
    // White and green are set before the tests, so that a result which no longer qualifies loses
    // its earlier highlight.
    setBackColour(Qt::white);
    m_graphColour = kGraphGreen;
    if (m_confidences.empty() || !m_result)
        return false;
    // The length stays 0 when there is no document to ask.
    float length = 0.0f;
    if (m_document)
        m_document->GetPipeNetwork().GetPathLength(m_pair, length);
    const LeakRange::Highlight highlight =
        LeakRange::Classify(BestConfidence(), m_result->GetPeaks().front().position, length);
    if (highlight == LeakRange::Highlight::None)
        return false;
    m_graphColour = highlight == LeakRange::Highlight::OutOfBrackets ? LeakRange::OutOfBracketsColour()
                                                                     : LeakRange::RangeColour();
    setBackColour(m_graphColour);
    return true;
}

void CCorrelationGridCell::PassResultToRowCells()
{
    // Without a finished run the row cells keep what they show.
    if (!m_finished)
        return;
    const float confidence = BestConfidence();
    const bool inRange = LeakRange::Contains(confidence);
    if (m_pipeCell) {
        bool changed = false;
        if (inRange && !m_result->GetPeaks().empty()) {
            const float position = m_result->GetPeaks().front().position;
            QByteArray text;
            CDataConvert::FormatLengthAlt(position, text);
            changed = m_pipeCell->SetLeak(true, position, text);
        } else {
            changed = m_pipeCell->SetLeak(false, 1.0f, QByteArray());
        }
        // Only a change costs a redraw of the whole column; column 0 holds the pipe cells and
        // column 1 the average cells.
        if (changed && grid())
            grid()->redrawColumn(0);
    }
    if (m_averageCell && m_averageCell->SetSelectedResult(m_columnNumber, confidence, inRange, 0) && grid())
        grid()->redrawColumn(1);
}

QString CCorrelationGridCell::ResultText() const
{
    // A failed cell's text names the pair already, and its reason in brief.
    if (!m_failure.isEmpty())
        return this->text();
    // Reads for example "A -> B = 87.3%", followed by the distance of each peak. The local text
    // hides the cell's own, hence this->text().
    QString text = PairText(m_pair) + QStringLiteral(" = ") + this->text();
    if (m_result) {
        for (const CorrelationPeak& peak : m_result->GetPeaks()) {
            QByteArray length;
            CDataConvert::FormatLength(peak.position, length);
            text += QStringLiteral(" , ") + tw::text::decodeCp1252(length);
        }
    }
    return text;
}

void CCorrelationGridCell::ShowResultText()
{
    if (m_running)
        return;
    if (m_notifyView)
        m_notifyView->ShowResultText(ResultText());
}

void CCorrelationGridCell::OpenPairWindow()
{
    // A failed run has no correlation to show.
    if (m_running || !m_notifyView || !m_failure.isEmpty())
        return;
    m_notifyView->OpenPairWindow(*this);
}

void CCorrelationGridCell::onClick(const QPoint&)
{
    ShowResultText();
    if (m_document) {
        CPipeNetwork& network = m_document->GetPipeNetwork();
        // A cell without a peak clears the marks, so that the layout does not go on showing those
        // of a cell clicked before.
        if (!m_result || m_result->GetPeaks().empty())
            network.ClearResultMarks();
        else
            network.MarkResult(m_pair, m_result->GetPeaks().front().position, m_recordingName, true);
        m_document->PostLayoutRefresh(true);
    }
    PassResultToRowCells();
}

// A failed cell asked for its window says why there is none, in the words
// of its tooltip.
void CCorrelationGridCell::onDblClick(const QPoint&)
{
    if (!m_failure.isEmpty() && !m_running)
        PairRefusalBox::Show(m_pair, m_failure, grid());
    else
        OpenPairWindow();
}

void CCorrelationGridCell::Redraw()
{
    if (m_notifyView)
        m_notifyView->RedrawCell(this);
    else if (grid() && m_row >= 0 && m_column >= 0)
        grid()->redrawCell(m_row, m_column);
}

QColor CCorrelationGridCell::Tint(const QColor& colour)
{
    // Each step halves the distance to 255: 0 goes to 127, 191 and 223, and 100 to 177, 216 and
    // 235. The dark green (0, 100, 0) so becomes (223, 235, 223).
    auto lighten = [](int channel) {
        for (int i = 0; i < 3; ++i)
            channel += (255 - channel) / 2;
        return channel;
    };
    return QColor(lighten(colour.red()), lighten(colour.green()), lighten(colour.blue()));
}

bool CCorrelationGridCell::draw(QPainter& painter, int row, int column, const QRect& rect, bool eraseBackground)
{
    CPrintGrid::ScrollLock lock(grid());
    if (m_running) {
        painter.fillRect(rect, Qt::white);
        // At 50 percent a cell 200 pixels wide is filled for 100. The base then draws the text
        // over the bar and is told not to erase the background.
        painter.fillRect(QRect(rect.left(), rect.top(), int(rect.width() * 0.01 * m_progress), rect.height()),
                         kProgressBlue);
        return GridCellBase::draw(painter, row, column, rect, false);
    }
    if (!m_finished || !m_result)
        return GridCellBase::draw(painter, row, column, rect, eraseBackground);

    // The base draws first and the white inner area then covers its text, so a finished cell shows
    // its graph instead of the percentage. A highlight remains visible through m_graphColour,
    // which colours the gradient and the curve.
    setBackColour(Qt::white);
    GridCellBase::draw(painter, row, column, rect, eraseBackground);
    const QRect inner(rect.left() + 1, rect.top() + 1, rect.width() - 3, rect.height() - 3);
    painter.fillRect(inner, Qt::white);
    painter.save();
    painter.setPen(QPen(QColor(0, 0, 255), 1));
    painter.drawLine(rect.left() + 1, rect.top() + rect.height() - 2, rect.left() + rect.width() - 2,
                     rect.top() + rect.height() - 2);
    painter.restore();
    DrawGraph(painter, QRect(QPoint(rect.left() + 1, rect.top() + 1),
                             QPoint(rect.left() + rect.width() - 2, rect.top() + rect.height() - 3)));
    return true;
}

// Makes the curve of a mode when it is first asked for and keeps it for later paints. Needs
// m_result, which draw has tested before it calls DrawGraph.
const CCellCurve& CCorrelationGridCell::CurveForMode(int mode)
{
    if (mode == kTimeGraph) {
        if (!m_timeCurve)
            m_timeCurve = CCellCurve::Time(*m_result);
        return *m_timeCurve;
    }
    if (mode == kAbsoluteTimeGraph) {
        if (!m_absoluteTimeCurve)
            m_absoluteTimeCurve = CCellCurve::AbsoluteTime(*m_result);
        return *m_absoluteTimeCurve;
    }
    if (!m_distanceCurve)
        m_distanceCurve = CCellCurve::Distance(*m_result);
    return *m_distanceCurve;
}

void CCorrelationGridCell::DrawGraph(QPainter& painter, const QRect& rect)
{
    const int mode = DisplayMode();
    m_fill = mode != kTimeGraph;
    const CCellCurve& curve = CurveForMode(mode);
    painter.save();
    // The gradient covers the whole area, so it has to come first; the side bands go over it and
    // the curve on top.
    DrawGradient(painter, rect);
    const QColor tint = Tint(m_graphColour);
    const int width = rect.right() - rect.left();
    if (mode == kTimeGraph || mode == kAbsoluteTimeGraph) {
        DrawTimeBands(painter, rect);
    } else if (LeakRange::OutOfBracketsEnabled()) {
        // With a width of 200 pixels and 10 percent, 20 pixels are tinted at each end of the pipe.
        const int bracket = int(width * LeakRange::OutOfBracketsPercent() / 100.0);
        painter.fillRect(QRect(QPoint(rect.left(), rect.top()), QPoint(rect.left() + bracket, rect.bottom())), tint);
        painter.fillRect(QRect(QPoint(rect.right() - bracket, rect.top()), rect.bottomRight()), tint);
    }
    DrawCurve(painter, curve, rect, m_fill);
    painter.restore();
}

// White at the bottom row, the tint at the top; rows of one colour are
// filled as one band.
void CCorrelationGridCell::DrawGradient(QPainter& painter, const QRect& rect) const
{
    const QColor tint = Tint(m_graphColour);
    const int height = rect.bottom() - rect.top();
    // Rows count from the bottom. For a tint of 223 and a height of 49, row 0 is 255, row 25 is
    // 255 - 16 = 239 and row 49 is 224.
    auto channel = [height](int row, int target) { return std::min(255, 255 + row * (target - 255) / (height + 1)); };
    auto colourOf = [&](int row) {
        return QColor(channel(row, tint.red()), channel(row, tint.green()), channel(row, tint.blue()));
    };
    int bandStart = 0;
    QColor bandColour = colourOf(0);
    // Runs one row past the top so that the last band is filled too; there is no colour to compare
    // for that row.
    for (int row = 1; row <= height + 1; ++row) {
        if (row <= height && colourOf(row) == bandColour)
            continue;
        painter.fillRect(QRect(QPoint(rect.left(), rect.bottom() - row + 1), QPoint(rect.right(), rect.bottom() - bandStart)),
                         bandColour);
        if (row <= height) {
            bandStart = row;
            bandColour = colourOf(row);
        }
    }
}

// The lags a time graph holds beyond the pipe's own (the correlation runs
// over 2N lags, the pipe over fewer) are shaded at both sides.
void CCorrelationGridCell::DrawTimeBands(QPainter& painter, const QRect& rect) const
{
    const int n = m_result->GetParameters().fftHalfLength;
    float outermost = 0.0f;
    if (n <= 0 || !m_result->GetDelay(1, 0, outermost))
        return;
    const double rate = m_result->GetParameters().sampleRate;
    // Counts the lags beyond the pipe at one side, as LagWindowStart does for 2N points. With N =
    // 1000, 2000 samples a second and a delay of 0.1 s it is 1000 - 200 + 1 = 801; on a width of
    // 200 the left band ends at 80 and the right one starts at 120.
    const int beyond = std::abs(int(std::trunc(n - rate * outermost + 1)));
    const int width = rect.right() - rect.left();
    const QColor tint = Tint(m_graphColour);
    painter.fillRect(QRect(QPoint(rect.left(), rect.top()), QPoint(rect.left() + width * beyond / (2 * n), rect.bottom())),
                     tint);
    painter.fillRect(QRect(QPoint(rect.left() + width * (2 * n - beyond + 1) / (2 * n), rect.top()), rect.bottomRight()),
                     tint);
}

void CCorrelationGridCell::DrawCurve(QPainter& painter, const CCellCurve& curve, const QRect& rect, bool fill) const
{
    const QColor fillColour = QColor::fromRgb(LightenColor(m_graphColour.rgb(), 2));
    // Each chunk is drawn by itself, so no line joins the end of one to the start of the next.
    for (const std::vector<QPoint>& chunk : curve.Chunks(rect, fill)) {
        if (fill && chunk.size() >= 2) {
            QPolygon area(chunk.begin(), chunk.end());
            // Two corners on the bottom row close the area below the curve. It is filled without a
            // pen, so its sides and base get no outline, and the curve's line is drawn over it
            // afterwards.
            area << QPoint(chunk.back().x(), rect.bottom()) << QPoint(chunk.front().x(), rect.bottom());
            painter.setPen(Qt::NoPen);
            painter.setBrush(fillColour);
            painter.drawPolygon(area);
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_graphColour, 1, Qt::SolidLine));
        painter.drawPolyline(chunk.data(), int(chunk.size()));
    }
}
