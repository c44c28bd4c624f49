#include "correlation/ui/ExhaustiveCorrelationView.h"

#include "common/AppSettings.h"
#include "correlation/CommonRecordingTimes.h"
#include "correlation/CorrelationThreadPool.h"
#include "correlation/PairRefusal.h"
#include "correlation/ui/CorrelationAverageGridCell.h"
#include "correlation/ui/CorrelationGridCell.h"
#include "correlation/ui/CorrelationInputs.h"
#include "correlation/ui/CorrelationPipeGridCell.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/PairSampleRates.h"
#include "correlation/ui/PrintGrid.h"
#include "document/DataConvert.h"
#include "document/LoggerIterator.h"
#include "document/ModelServices.h"
#include "document/PipeDatabase.h"
#include "document/ui/BellvaneDoc.h"
#include "document/ui/LoggerRenamesHint.h"
#include "platform/print/PrintRun.h"
#include "platform/sound/DeviceWatchHooks.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// The columns from this one on hold the recording times.
constexpr int kFirstRecordingColumn = CPrintGrid::kFirstRecordingColumn;

constexpr int kMarkerSize = 16;

QString Word(int number)
{
    return tw::text::decodeCp1252(tw::document::WordText(number));
}

const CAppSettings* Settings()
{
    return GetAppSettings();
}

QByteArray PairKey(const CLoggerPair& pair)
{
    return pair.loggerA + '\n' + pair.loggerB;
}

// The entries of a map keyed by pair names, under the names `rename` gives
// them; of two that come to share names, the first stays.
template <typename Map, typename Rename> Map WithRenamedKeys(Map map, const Rename& rename)
{
    Map renamed;
    for (auto& [names, value] : map)
        renamed.emplace(rename(names), std::move(value));
    return renamed;
}

// The logger marker drawn at both ends of a pipe cell's path: a logger's
// body over the pipe, 16 x 16 pixels.
QPixmap LoggerMarker()
{
    QPixmap marker(kMarkerSize, kMarkerSize);
    marker.fill(Qt::transparent);
    QPainter painter(&marker);
    painter.setPen(QColor(0, 0, 128));
    painter.setBrush(QColor(0, 128, 255));
    painter.drawRoundedRect(QRect(3, 1, 9, 12), 2, 2);
    painter.setBrush(QColor(0, 0, 128));
    painter.drawRect(QRect(6, 12, 3, 3));
    return marker;
}

}

CExhaustiveCorrelationView::CExhaustiveCorrelationView(CBellvaneDoc* document, int resolution,
                                                       CExhaustiveCorrelationFrame* frame, QWidget* parent)
    : View(parent),
      m_pool(std::make_unique<CCorrelationRunPool>()),
      m_frame(frame),
      m_document(document),
      m_resolution(resolution)
{
    m_grid = new CPrintGrid(document, this);
    m_grid->SetNotifyView(this);
    m_grid->setGridLines(tw::grid::GridCtrl::GridLines::Horizontal);
    m_grid->setEditable(false);
    m_grid->setImageList({LoggerMarker()});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    onCommand(kPrintCommand, [this] { OnFilePrint(); });
    onCommand(kPrintPreviewCommand, [this] { OnFilePrintPreview(); });
}

CExhaustiveCorrelationView::~CExhaustiveCorrelationView()
{
    StopAll();
    EndLookAhead();
    // The cells, and with them their workers' threads, end before the pool
    // they were queued in.
    delete m_grid;
}

QList<CCorrelationGridCell*> CExhaustiveCorrelationView::CorrelationCells() const
{
    QList<CCorrelationGridCell*> cells;
    for (int row = 1; m_grid && row < m_grid->getRowCount(); ++row) {
        for (int column = 0; column < m_grid->getColumnCount(); ++column) {
            if (auto* cell = dynamic_cast<CCorrelationGridCell*>(m_grid->getCell(row, column)))
                cells.append(cell);
        }
    }
    return cells;
}

void CExhaustiveCorrelationView::Start()
{
    m_runEnded = false;
    m_rowsRunning = 0;
    m_commonTimes.clear();
    m_pairPlaces.clear();
    m_materialBands.clear();
    m_pathSearches.Clear();
    DropAllAhead();
    m_grid->deleteAllItems();
    ClearLeakResults();
    m_grid->setRowCount(1);
    m_grid->setColumnCount(1);
    m_grid->setFixedRowCount(1);
    m_grid->clearSelection();
    m_minimumColumnWidth = -1;
    m_refusals.RemoveAll();
    m_failuresTold.clear();
    m_retries.clear();
    m_retrying = false;
    m_shortOfMemory = false;
    m_pairsShortOfMemory.clear();
    m_failedOutsideJob = false;
    m_databaseMessages.emplace();
    SetStatusStarted(QByteArray(), QByteArray());
    if (BuildMatrix())
        return;
    EndRun();
}

// Every run places its own leaks: those of an earlier run, whole or
// stopped, would stand twice in the layout and its export. The cells are
// gone by now, so none of them can add to the new run's list.
void CExhaustiveCorrelationView::ClearLeakResults()
{
    if (!m_document)
        return;
    m_document->GetPipeNetwork().ClearResults();
    m_document->PostLayoutRefresh(false);
}

// Nothing could be started, or the last row ended.
void CExhaustiveCorrelationView::EndRun()
{
    tw::sound::ResumeDeviceWatch(this);
    SetStatusText(Word(kWordFinished));
    m_stopped = true;
    DropAllAhead();
    const QList<CCorrelationGridCell*> cells = CorrelationCells();
    const bool anyCorrelated =
        std::any_of(cells.begin(), cells.end(), [](const CCorrelationGridCell* cell) { return cell->IsFinished(); });
    m_databaseMessages.reset();
    m_refusals.ShowAll();
    m_refusals.RemoveAll();
    PutLeakResultsInWalkOrder();
    if (m_document)
        m_document->OnExhaustiveCorrelationDone({anyCorrelated, m_shortOfMemory, m_failedOutsideJob});
}

// Rows run side by side, cells tried again late and cells that end after a
// stop add their leaks whenever their runs end; the list, its cross-check
// and the topography export are those of one thread's walk all the same.
void CExhaustiveCorrelationView::PutLeakResultsInWalkOrder()
{
    if (!m_document)
        return;
    QList<LeakResult>& results = m_document->GetPipeNetwork().leakResults;
    std::vector<std::pair<WalkPlace, qsizetype>> places;
    places.reserve(std::size_t(results.size()));
    for (qsizetype i = 0; i < results.size(); ++i)
        places.emplace_back(WalkPlaceOf(results[i]), i);
    if (std::is_sorted(places.begin(), places.end()))
        return;
    std::sort(places.begin(), places.end());
    QList<LeakResult> ordered;
    ordered.reserve(results.size());
    for (const auto& place : places)
        ordered.append(std::move(results[place.second]));
    results = std::move(ordered);
}

// A pair's row and a recording time's place along it; a result of no pair
// of this run comes after them.
CExhaustiveCorrelationView::WalkPlace CExhaustiveCorrelationView::WalkPlaceOf(const LeakResult& result) const
{
    constexpr qsizetype kAfterTheRun = std::numeric_limits<qsizetype>::max();
    const auto place = m_pairPlaces.find(NamesOf(result.pair));
    const qsizetype pairPlace = place == m_pairPlaces.end() ? kAfterTheRun : place->second;
    const auto times = m_commonTimes.find(NamesOf(result.pair));
    if (times == m_commonTimes.end() || !times->second)
        return {pairPlace, kAfterTheRun};
    const std::vector<CCommonRecordingTimes::Entry>& entries = times->second->GetEntries();
    const auto time = std::find_if(entries.begin(), entries.end(),
                                   [&](const CCommonRecordingTimes::Entry& entry) { return entry.key == result.label; });
    return {pairPlace, time == entries.end() ? kAfterTheRun : qsizetype(time - entries.begin())};
}

void CExhaustiveCorrelationView::RetryLater(CCorrelationGridCell* cell)
{
    m_retries.push_back(cell);
    NextPair(cell);
}

void CExhaustiveCorrelationView::PairShortOfMemory(const CCorrelationGridCell& cell)
{
    m_shortOfMemory = true;
    const PairNames names = NamesOf(cell.GetPair());
    m_pairsShortOfMemory.insert(names);
    if (!m_document)
        return;
    // Some of a pair's recording times are not a result of the pair: its
    // leaks would look like the pair's whole answer.
    m_document->GetPipeNetwork().leakResults.removeIf(
        [&](const LeakResult& result) { return result.source == 0 && NamesOf(result.pair) == names; });
    m_document->PostLayoutRefresh(false);
}

void CExhaustiveCorrelationView::EndWalk()
{
    if (!m_retrying && !m_retries.empty()) {
        // Each on its own: the runs made ahead give their memory back.
        m_retrying = true;
        DropAllAhead();
    }
    const QList<CCorrelationGridCell*> cells = CorrelationCells();
    while (!m_retries.empty()) {
        CCorrelationGridCell* cell = m_retries.front();
        m_retries.pop_front();
        if (cells.contains(cell)) {
            cell->Retry();
            return;
        }
    }
    m_runEnded = true;
    Finish();
}

void CExhaustiveCorrelationView::SetStatusStarted(const QByteArray& first, const QByteArray& second)
{
    // A USB port scan now and then would slow the cells' runs; the watch
    // comes back when the run ends or stops.
    tw::sound::SuspendDeviceWatch(this);
    SetStatusText(Word(kWordStarted) + QLatin1Char(' ') + tw::text::decodeCp1252(first + " -> " + second));
}

void CExhaustiveCorrelationView::SetStatusText(const QString& text)
{
    if (m_frame)
        m_frame->SetStatusText(text);
}

void CExhaustiveCorrelationView::ShowResultText(const QString& text)
{
    if (m_frame)
        m_frame->SetResultText(text);
}

int CExhaustiveCorrelationView::RecordingCount() const
{
    int count = 0;
    CLoggerIterator iterator(m_document->GetLoggerMap());
    QByteArray id;
    for (CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id))
        count += logger->GetRecordingCount();
    return count;
}

// All pairs or the covering pairs, by the rule of the layout's kind: drawn
// by the user, or generated as a survey sweep.
bool CExhaustiveCorrelationView::AllPairsRuleInForce() const
{
    const CAppSettings* settings = Settings();
    if (!settings)
        return false;
    return CBellvaneDoc::IsHandDrawnLayout() ? settings->allLoggerPairsIfPipeLayout
                                             : settings->allLoggerPairsIfSurveySweep;
}

bool CExhaustiveCorrelationView::BuildMatrix()
{
    if (!m_document)
        return false;
    tw::ui::MessageService& messages = tw::ui::messageService();
    if (RecordingCount() < 1) {
        messages.showMessage(Word(kWordNoRecordingsCaption), Word(kWordNoRecordings), tw::ui::MessageButtons::Ok,
                             tw::ui::MessageIcon::Error, this);
        return false;
    }
    CPipeNetwork& network = m_document->GetPipeNetwork();
    if (!network.BuildCorrelationPairs(m_document->GetLoggerMap(), CBellvaneDoc::IsHandDrawnLayout()))
        return false;
    if (network.prunedPipeCount > 0) {
        m_document->PostLayoutRefresh(false);
        messages.showMessage(Word(kWordPrunedPipesCaption),
                             QString::number(network.prunedPipeCount) + QLatin1Char(' ') +
                                 Word(network.prunedPipeCount == 1 ? kWordPrunedPipe : kWordPrunedPipes),
                             tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning, this);
    }
    if (!network.passThroughLoggers.isEmpty()) {
        QStringList names;
        for (const QByteArray& name : network.passThroughLoggers)
            names.append(tw::text::decodeCp1252(name));
        messages.showMessage(Word(kWordPassThroughCaption),
                             Word(kWordPassThrough) + QStringLiteral("\n\n") + names.join(QStringLiteral(", ")),
                             tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning, this);
    }

    const QList<CLoggerPair> pairs = network.pairList;
    if (pairs.isEmpty())
        return false;
    for (qsizetype i = pairs.size() - 1; i >= 0; --i)
        m_pairPlaces.insert_or_assign(NamesOf(pairs[i]), i);
    const bool multiThread = Settings() && Settings()->useMultiThread;
    if (AllPairsRuleInForce() && pairs.size() > kPairsWithoutQuestion) {
        const QByteArray question =
            tw::text::formatChecked(tw::document::WordText(kWordManyPairs), {qint64(pairs.size())});
        const int answer = messages.showMessage(Word(kWordCorrelationsCaption), tw::text::decodeCp1252(question),
                                                tw::ui::MessageButtons::YesNo, tw::ui::MessageIcon::Warning, this);
        if (answer != tw::ui::IDYES) {
            m_stopped = true;
            return false;
        }
    }

    m_grid->setRowCount(int(pairs.size()) + 1);
    m_grid->setColumnCount(std::max(m_grid->getColumnCount(), kFirstRecordingColumn));
    for (int row = 1; row < m_grid->getRowCount(); ++row)
        m_grid->setRowHeight(row, 2 * m_grid->rowHeight(0));
    AddColumn(Word(kWordPipeHeading).leftJustified(kPipeHeadingWidth, QLatin1Char(' ')), 0);
    AddColumn(Word(kWordAverageHeading), 1);

    // Every pair at once with "Use Multi-thread", else the first (the run
    // then goes along the list pair by pair).
    m_walkOrders.emplace();
    EndLookAhead();
    if (!multiThread) {
        m_lookAhead = std::make_shared<CCorrelationLookAhead>(CCorrelationThreadPool::Shared());
        PlanAhead();
    }
    const int startCount = multiThread ? int(pairs.size()) : 1;
    for (int i = 0; i < startCount; ++i)
        StartRow(i + 1, pairs[i]);
    m_rowsRunning = startCount;
    m_walkOrders.reset();
    return true;
}

// A pair that cannot be correlated still gets its row, whose one cell fails
// at once: the run goes on past it and names it with the reason.
void CExhaustiveCorrelationView::StartRow(int row, const CLoggerPair& candidate)
{
    const PreparedPair prepared = Prepared(candidate);
    if (prepared.refusal.isEmpty())
        SetUpRow(row, prepared.pair, prepared.length, prepared.velocity, prepared.bands, prepared.pathCount);
    else
        SetUpRefusedRow(row, candidate, prepared.refusal);
}

PreparedPair CExhaustiveCorrelationView::Prepared(const CLoggerPair& candidate)
{
    return PreparedPair::Of(m_document->GetLoggerMap(), m_document->GetPipeNetwork(), candidate, FindPaths(candidate),
                            &m_materialBands);
}

void CExhaustiveCorrelationView::SetUpRow(int row, const CLoggerPair& pair, float length, float velocity,
                                          const CFrequencyBandArray& bands, int pathCount)
{
    CCorrelationPipeGridCell* pipeCell = CreatePipeCell(pair, length, pathCount, row, 0);
    CCorrelationAverageGridCell* averageCell = CreateAverageCell(pair, row, 1);
    QByteArray key;
    std::shared_ptr<CRecording> first, second;
    const bool common = FindCommonRecording(pair.loggerA, pair.loggerB, key, first, second);
    const int column = FindColumn(key);
    SetColumnHeading(key, column);
    CCorrelationGridCell* cell = CreateCorrelationCell(row, column, key, pair);
    // Without a common recording the cell takes column 0's place: the pipe
    // cell is gone, so it is not linked.
    cell->SetPipeCell(column == 0 ? nullptr : pipeCell);
    cell->SetAverageCell(averageCell);
    cell->SetFirstOfRow(true);
    cell->SetPathCount(pathCount);
    ConfigureAndStart(*cell, length, velocity, bands, common ? first : nullptr, common ? second : nullptr);
}

void CExhaustiveCorrelationView::SetUpRefusedRow(int row, const CLoggerPair& pair,
                                                 const PairRefusal::Reason& refusal)
{
    CCorrelationAverageGridCell* averageCell = CreateAverageCell(pair, row, 1);
    // In the pipe's place, as a pair without a common recording time.
    CCorrelationGridCell* cell = CreateCorrelationCell(row, 0, QByteArray(), pair);
    cell->SetAverageCell(averageCell);
    cell->SetFirstOfRow(true);
    cell->SetRefusal(refusal);
    cell->StartWork();
}

void CExhaustiveCorrelationView::ConfigureAndStart(CCorrelationGridCell& cell, float length, float velocity,
                                                   const CFrequencyBandArray& bands,
                                                   const std::shared_ptr<CRecording>& first,
                                                   const std::shared_ptr<CRecording>& second)
{
    const CLoggerPair& pair = cell.GetPair();
    if (!first || !second) {
        cell.SetRefusal(PairRefusal::NoCommonRecordingTime());
        cell.StartWork();
        return;
    }
    CCorrelationWorker& worker = cell.GetWorker();
    ConfigureWorker(worker, length, velocity, first, second);
    cell.SetBands(bands);
    cell.SetRefusal(RecordingsRefusal(pair, *first, *second, worker));
    const auto ahead = m_ahead.find(AheadKey(pair, cell.GetRecordingName()));
    if (ahead != m_ahead.end()) {
        worker.SetLookAhead(ahead->second);
        m_ahead.erase(ahead);
    }
    // A box for each pair of two rates when the run ends; an unattended run
    // names every failed pair as it fails.
    const QString mixedRates = MixedSampleRatesText(pair.loggerA, *first, pair.loggerB, *second);
    if (!mixedRates.isEmpty() && !CBellvaneDoc::IsCorrelateExportCloseRun())
        m_refusals.AddUnique(mixedRates);
    cell.StartWork();
    PlanAhead();
}

void CExhaustiveCorrelationView::ConfigureWorker(CCorrelationWorker& worker, float length, float velocity,
                                                 const std::shared_ptr<CRecording>& first,
                                                 const std::shared_ptr<CRecording>& second) const
{
    worker.SetRecordings(AlignedSamples(first), AlignedSamples(second), int(first->commonUsableLength),
                         float(first->params.sampleFrequency));
    worker.SetPipe(length, velocity, true, -1);
    worker.SetMidPeakSuppression(Settings() && Settings()->midPeakSuppression);
    worker.SetMode(m_resolution);
    worker.SetPeakSettings(PeakSettingsFromProgram());
}

PairRefusal::Reason CExhaustiveCorrelationView::RecordingsRefusal(const CLoggerPair& pair, const CRecording& first,
                                                                  const CRecording& second,
                                                                  const CCorrelationWorker& worker) const
{
    return PairRefusal::OfRecordings(pair.loggerA, first.params.sampleFrequency, pair.loggerB,
                                     second.params.sampleFrequency, int(first.commonUsableLength),
                                     worker.GetFftHalfLength(), worker.GetSegmentCount());
}

// Up to 32 cells a thread queued ahead of the walk: the walk on this thread
// takes each result as it gets there, and it moves on by the event loop, at
// its own pace, which must not hold the threads up. Queued runs not yet
// begun cost nothing when a row ends early (a result that does not count)
// and they are dropped.
void CExhaustiveCorrelationView::PlanAhead()
{
    if (!m_lookAhead || !m_document)
        return;
    const QList<CLoggerPair>& pairs = m_document->GetPipeNetwork().pairList;
    const std::size_t wanted = 32 * std::size_t(CCorrelationThreadPool::Shared().GetThreadCount());
    while (m_nextAheadPair < pairs.size() && m_ahead.size() < wanted)
        PlanPair(pairs[m_nextAheadPair++]);
}

void CExhaustiveCorrelationView::PlanPair(const CLoggerPair& candidate)
{
    const PreparedPair prepared = Prepared(candidate);
    if (!prepared.refusal.isEmpty())
        return;
    const CLoggerPair& pair = prepared.pair;
    QByteArray key;
    std::shared_ptr<CRecording> first, second;
    while (FindCommonRecording(pair.loggerA, pair.loggerB, key, first, second, key)) {
        const std::unique_ptr<CCorrelationWorker> worker = CCorrelationGridCell::NewWorker();
        ConfigureWorker(*worker, prepared.length, prepared.velocity, first, second);
        // Clamped to the recordings' rate as the cell's own are.
        CFrequencyBandArray bands = prepared.bands;
        worker->SetBands(bands);
        if (RecordingsRefusal(pair, *first, *second, *worker).isEmpty())
            m_ahead[AheadKey(pair, key)] = m_lookAhead->Add(*worker);
    }
}

void CExhaustiveCorrelationView::DropAhead(const CLoggerPair& pair)
{
    const QByteArray prefix = AheadKey(pair, QByteArray());
    for (auto ahead = m_ahead.lower_bound(prefix); ahead != m_ahead.end() && ahead->first.startsWith(prefix);) {
        m_lookAhead->Drop(ahead->second);
        ahead = m_ahead.erase(ahead);
    }
}

void CExhaustiveCorrelationView::DropAllAhead()
{
    if (m_lookAhead)
        m_lookAhead->DropAll();
    m_ahead.clear();
    m_nextAheadPair = m_document ? m_document->GetPipeNetwork().pairList.size() : 0;
}

// The runs of a look-ahead no longer wanted end before the window does, as
// its cells' runs do.
void CExhaustiveCorrelationView::EndLookAhead()
{
    DropAllAhead();
    if (m_lookAhead)
        m_lookAhead->WaitUntilIdle();
    m_lookAhead.reset();
    m_nextAheadPair = 0;
}

QByteArray CExhaustiveCorrelationView::AheadKey(const CLoggerPair& pair, const QByteArray& recordingKey)
{
    return PairKey(pair) + '\n' + recordingKey;
}

void CExhaustiveCorrelationView::NextRecording(CCorrelationGridCell* cell)
{
    if (Settings() && Settings()->popupSignificantCorrelations)
        cell->OpenPairWindow();
    // A cell in the pipe's place stands for a row that could not be set up;
    // a pair short of memory keeps no result.
    if (m_stopped || cell->GetColumn() == 0 || m_pairsShortOfMemory.count(NamesOf(cell->GetPair())) > 0) {
        NextPair(cell);
        return;
    }
    const CLoggerPair& pair = cell->GetPair();
    const CLoggerMap& loggers = m_document->GetLoggerMap();
    QByteArray key;
    std::shared_ptr<CRecording> first, second;
    if (!loggers.FindLogger(pair.loggerA) || !loggers.FindLogger(pair.loggerB)
        || !FindCommonRecording(pair.loggerA, pair.loggerB, key, first, second, cell->GetRecordingName())) {
        NextPair(cell);
        return;
    }
    const int column = FindColumn(key);
    SetColumnHeading(key, column);
    CCorrelationGridCell* next = CreateCorrelationCell(cell->GetRow(), column, key, pair);
    next->SetPipeCell(cell->GetPipeCell());
    next->SetAverageCell(cell->GetAverageCell());
    next->SetPathCount(cell->GetPathCount());
    const CCorrelationWorker& worker = cell->GetWorker();
    ConfigureAndStart(*next, worker.GetPipeLength(), worker.GetSoundVelocity(), cell->GetBands(), first, second);
}

const PathSearchResult& CExhaustiveCorrelationView::FindPaths(const CLoggerPair& pair)
{
    return m_pathSearches.FindPaths(m_document->GetPipeNetwork(), pair);
}

void CExhaustiveCorrelationView::NextPair(CCorrelationGridCell* cell)
{
    // A cell whose run was too far on to notice the stop has added its
    // leaks at the end of the list.
    if (m_stopped) {
        PutLeakResultsInWalkOrder();
        return;
    }
    if (m_lookAhead)
        DropAhead(cell->GetPair());
    // A row tried again ends: the next one waiting, or the end.
    if (m_retrying) {
        EndWalk();
        return;
    }
    const bool multiThread = Settings() && Settings()->useMultiThread;
    if (multiThread) {
        // Every row started at once: the run ends with the last of them.
        if (--m_rowsRunning > 0)
            return;
        EndWalk();
        return;
    }
    CLoggerPair next;
    if (m_document->GetPipeNetwork().GetNextPair(next, cell->GetPair())) {
        StartRow(cell->GetRow() + 1, next);
        return;
    }
    EndWalk();
}

void CExhaustiveCorrelationView::Finish()
{
    if (!m_runEnded)
        return;
    SortRows();
    m_grid->redrawAll();
    EndRun();
}

// Highest average first. A row that was never set up has no average cell
// and goes last.
void CExhaustiveCorrelationView::SortRows()
{
    const auto averageOf = [](qintptr data) {
        const auto* average = reinterpret_cast<const CCorrelationAverageGridCell*>(data);
        return average ? average->GetAverage() : -std::numeric_limits<float>::infinity();
    };
    m_grid->sortItems(
        [&](qintptr first, qintptr second) {
            const float a = averageOf(first), b = averageOf(second);
            return a < b ? -1 : (a > b ? 1 : 0);
        },
        1, false);
    // Cells remember their place, for their redraws and the row's next cell.
    for (int row = 1; row < m_grid->getRowCount(); ++row) {
        for (int column = 0; column < m_grid->getColumnCount(); ++column) {
            if (auto* cell = dynamic_cast<CCorrelationGridCell*>(m_grid->getCell(row, column)))
                cell->SetPlace(row, column);
        }
    }
}

void CExhaustiveCorrelationView::StopAll()
{
    m_databaseMessages.reset();
    SetStatusText(Word(kWordStoppedStatus));
    PutLeakResultsInWalkOrder();
    // A run that ended cross-checked its results then, and no cell has
    // added any since.
    if (m_document && !m_runEnded)
        m_document->UpdateCorrelationData();
    DropAllAhead();
    for (CCorrelationGridCell* cell : CorrelationCells())
        cell->Stop();
    tw::sound::ResumeDeviceWatch(this);
}

void CExhaustiveCorrelationView::OnStop()
{
    StopAll();
    m_stopped = true;
}

void CExhaustiveCorrelationView::OnRestart()
{
    if (!m_stopped)
        return;
    m_stopped = false;
    Start();
}

void CExhaustiveCorrelationView::UpdateCellHighlights()
{
    for (CCorrelationGridCell* cell : CorrelationCells()) {
        if (cell->GetColumn() >= 1)
            cell->UpdateHighlight();
    }
    m_grid->redrawAll();
    Finish();
}

// Growing the grid lays out every row again, so it is done only when the
// place lies outside.
void CExhaustiveCorrelationView::EnsurePlace(int row, int column)
{
    if (m_grid->getRowCount() < row + 1)
        m_grid->setRowCount(row + 1);
    if (m_grid->getColumnCount() < column + 1)
        m_grid->setColumnCount(column + 1);
}

CCorrelationPipeGridCell* CExhaustiveCorrelationView::CreatePipeCell(const CLoggerPair& pair, float length,
                                                                     int pathCount, int row, int column)
{
    EnsurePlace(row, column);
    auto* cell = m_grid->setCellType<CCorrelationPipeGridCell>(row, column);
    cell->setState(cell->state() | tw::grid::StateReadOnly);
    cell->setMargin(kCellMargin);
    QByteArray lengthText;
    CDataConvert::FormatLengthAlt(length, lengthText);
    cell->SetPipe(pair, lengthText, length, pathCount);
    cell->SetDocument(m_document);
    m_grid->redrawCell(row, column);
    SizeColumns();
    return cell;
}

CCorrelationAverageGridCell* CExhaustiveCorrelationView::CreateAverageCell(const CLoggerPair& pair, int row,
                                                                           int column)
{
    EnsurePlace(row, column);
    auto* cell = m_grid->setCellType<CCorrelationAverageGridCell>(row, column);
    cell->setState(cell->state() | tw::grid::StateReadOnly);
    cell->setMargin(kCellMargin);
    cell->SetPair(pair.loggerA, pair.loggerB);
    m_grid->redrawCell(row, column);
    m_grid->autoSizeColumn(1);
    m_grid->setColumnWidth(1, std::max(m_grid->columnWidth(1), cell->NeededWidth()));
    return cell;
}

CCorrelationGridCell* CExhaustiveCorrelationView::CreateCorrelationCell(int row, int column, const QByteArray& key,
                                                                        const CLoggerPair& pair)
{
    EnsurePlace(row, column);
    auto* cell = m_grid->setCellType<CCorrelationGridCell>(row, column);
    cell->setState(cell->state() | tw::grid::StateReadOnly);
    cell->SetPlace(row, column);
    cell->SetDocument(m_document);
    cell->SetRecordingName(key);
    cell->SetPair(pair);
    cell->SetNotifyView(this);
    cell->SetRunPool(m_pool.get());
    cell->SetColumnNumber(column - 1);
    cell->setMargin(kCellMargin);
    SizeColumns();
    SetStatusStarted(pair.loggerA, pair.loggerB);
    return cell;
}

void CExhaustiveCorrelationView::AddColumn(const QString& text, int column)
{
    EnsurePlace(0, column);
    m_grid->setItemState(0, column, m_grid->getItemState(0, column) | tw::grid::StateReadOnly);
    m_grid->setItemText(0, column, text);
    m_grid->getCell(0, column)->setMargin(kCellMargin);
    // The recording columns share out the width SizeColumns gives them; their
    // own contents count only for the first measure of the least width.
    if (column < kFirstRecordingColumn || m_minimumColumnWidth < 0)
        m_grid->autoSizeColumn(column);
    SizeColumns();
}

void CExhaustiveCorrelationView::SetColumnHeading(const QByteArray& key, int column)
{
    if (column >= kFirstRecordingColumn)
        AddColumn(QStringLiteral("(%1) ").arg(column - kFirstRecordingColumn + 1) + tw::text::decodeCp1252(key),
                  column);
}

int CExhaustiveCorrelationView::FindColumn(const QByteArray& key) const
{
    const QString text = tw::text::decodeCp1252(key);
    for (int column = 0; column < m_grid->getColumnCount(); ++column) {
        if (m_grid->getItemText(0, column).contains(text))
            return column;
    }
    return m_grid->getColumnCount();
}

bool CExhaustiveCorrelationView::FindCommonRecording(const QByteArray& first, const QByteArray& second,
                                                     QByteArray& key, std::shared_ptr<CRecording>& firstRecording,
                                                     std::shared_ptr<CRecording>& secondRecording,
                                                     const QByteArray& startAfter)
{
    const CLoggerMap& loggers = m_document->GetLoggerMap();
    const CLoggerData* firstLogger = loggers.FindLogger(first);
    const CLoggerData* secondLogger = loggers.FindLogger(second);
    if (!firstLogger || !secondLogger)
        return false;
    auto& times = m_commonTimes[{first, second}];
    if (!times && m_walkOrders) {
        times = std::make_shared<const CCommonRecordingTimes>(*firstLogger, WalkOrderOf(first, *firstLogger),
                                                              *secondLogger, WalkOrderOf(second, *secondLogger));
    } else if (!times) {
        // A pair set up later in the run reads its loggers' keys as they are
        // then.
        times = std::make_shared<const CCommonRecordingTimes>(*firstLogger, *secondLogger);
    }
    const CCommonRecordingTimes::Entry* entry = startAfter.isEmpty() ? times->First() : times->After(startAfter);
    if (!entry)
        return false;
    key = entry->key;
    firstRecording = entry->first;
    secondRecording = entry->second;
    return true;
}

const std::vector<QByteArray>& CExhaustiveCorrelationView::WalkOrderOf(const QByteArray& name,
                                                                      const CLoggerData& logger)
{
    auto found = m_walkOrders->find(name);
    if (found == m_walkOrders->end())
        found = m_walkOrders->emplace(name, CCommonRecordingTimes::WalkOrder(logger)).first;
    return found->second;
}

void CExhaustiveCorrelationView::SizeColumns()
{
    const int columns = m_grid->getColumnCount();
    if (columns <= kFirstRecordingColumn)
        return;
    if (m_minimumColumnWidth < 0)
        m_minimumColumnWidth = m_grid->columnWidth(kFirstRecordingColumn);
    const int free = m_grid->viewport()->width() - m_grid->columnWidth(0) - m_grid->columnWidth(1);
    const int width = std::max(free / (columns - kFirstRecordingColumn), m_minimumColumnWidth);
    for (int column = kFirstRecordingColumn; column < columns; ++column)
        m_grid->setColumnWidth(column, width);
}

void CExhaustiveCorrelationView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    SizeColumns();
}

void CExhaustiveCorrelationView::RefreshColumnResults(int column)
{
    if (column < kFirstRecordingColumn)
        return;
    for (int row = 1; row < m_grid->getRowCount(); ++row) {
        if (auto* cell = dynamic_cast<CCorrelationGridCell*>(m_grid->getCell(row, column)))
            cell->PassResultToRowCells();
    }
}

void CExhaustiveCorrelationView::OpenPairCorrelation(const QByteArray& first, const QByteArray& second)
{
    for (int row = 1; row < m_grid->getRowCount(); ++row) {
        auto* cell = dynamic_cast<CCorrelationGridCell*>(m_grid->getCell(row, kFirstRecordingColumn));
        if (cell && cell->IsFinished() && cell->GetPair().loggerA == first && cell->GetPair().loggerB == second) {
            cell->OpenPairWindow();
            return;
        }
    }
}

void CExhaustiveCorrelationView::OpenPairWindow(CCorrelationGridCell& cell)
{
    if (m_pairWindowOpener)
        m_pairWindowOpener(cell);
}

void CExhaustiveCorrelationView::ReportFailure(const QString& text, bool outsideJob)
{
    m_failedOutsideJob |= outsideJob;
    if (!CBellvaneDoc::IsCorrelateExportCloseRun() || m_failuresTold.contains(text))
        return;
    m_failuresTold.insert(text);
    tw::ui::messageService().showMessage(QStringLiteral("Tidewhirl"), text);
}

void CExhaustiveCorrelationView::OnUpdate(tw::docview::View* sender, qintptr hint, QObject* hintObject)
{
    if (const auto* renamed = dynamic_cast<const CLoggerRenamesHint*>(hintObject);
        renamed && hint == CBellvaneDoc::kHintLoggersChanged)
        RenameLoggers(renamed->GetRenames());
    View::OnUpdate(sender, hint, hintObject);
}

void CExhaustiveCorrelationView::RenameLoggers(const tw::document::LoggerRenames& renames)
{
    using tw::document::Renamed;
    using tw::document::RenamedPair;
    if (renames.isEmpty())
        return;
    for (int row = 1; row < m_grid->getRowCount(); ++row) {
        for (int column = 0; column < m_grid->getColumnCount(); ++column) {
            tw::grid::GridCellBase* cell = m_grid->getCell(row, column);
            if (auto* pipe = dynamic_cast<CCorrelationPipeGridCell*>(cell))
                pipe->SetPair(RenamedPair(pipe->GetPair(), renames));
            else if (auto* average = dynamic_cast<CCorrelationAverageGridCell*>(cell))
                average->SetPair(Renamed(average->GetFirstLogger(), renames),
                                 Renamed(average->GetSecondLogger(), renames));
            else if (auto* correlation = dynamic_cast<CCorrelationGridCell*>(cell))
                correlation->RenamePair(RenamedPair(correlation->GetPair(), renames));
        }
    }
    // The run's lists by pair follow, so that the leaks, renamed with the
    // layout, keep their places in the walk.
    const auto renamedNames = [&renames](const PairNames& names) {
        return PairNames {Renamed(names.first, renames), Renamed(names.second, renames)};
    };
    m_commonTimes = WithRenamedKeys(std::move(m_commonTimes), renamedNames);
    m_pairPlaces = WithRenamedKeys(std::move(m_pairPlaces), renamedNames);
    std::set<PairNames> shortOfMemory;
    for (const PairNames& names : m_pairsShortOfMemory)
        shortOfMemory.insert(renamedNames(names));
    m_pairsShortOfMemory = std::move(shortOfMemory);
    m_grid->redrawAll();
}

void CExhaustiveCorrelationView::RedrawCell(CCorrelationGridCell* cell)
{
    if (cell->GetRow() >= 0 && cell->GetColumn() >= 0)
        m_grid->redrawCell(cell->GetRow(), cell->GetColumn());
}

bool CExhaustiveCorrelationView::Print(QPrinter& printer)
{
    if (tw::print::printDocument(*m_grid, printer))
        return true;
    tw::ui::messageService().showMessage(Word(kWordPrintCaption), Word(kWordPrintFailed), tw::ui::MessageButtons::Ok,
                                         tw::ui::MessageIcon::Error, this);
    return false;
}

void CExhaustiveCorrelationView::OnFilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(m_grid->fittingOrientation(printer));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        Print(printer);
}

void CExhaustiveCorrelationView::OnFilePrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(m_grid->fittingOrientation(printer));
    tw::print::printPreview(*m_grid, printer, this);
}
