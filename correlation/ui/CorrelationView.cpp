#include "correlation/ui/CorrelationView.h"

#include "common/AppSettings.h"
#include "correlation/ui/CoherencePane.h"
#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/CorrelationFrame.h"
#include "correlation/ui/CorrelationGraphBuilder.h"
#include "correlation/ui/CorrelationInputs.h"
#include "correlation/ui/PairRefusalBox.h"
#include "correlation/ui/PairSampleRates.h"
#include "correlation/ui/CorrelationLagPane.h"
#include "correlation/ui/CorrelationProgressDlg.h"
#include "correlation/ui/CorrelationSpectrumPane.h"
#include "correlation/ui/CorrelationToolBar.h"
#include "correlation/ui/CorrelationWindowServices.h"
#include "correlation/ui/CorrelationWavePane.h"
#include "document/BandPassFilterTbl.h"
#include "document/PipeDatabase.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/odbc/DatabaseException.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QResizeEvent>

using namespace tw::correlation;

namespace {

constexpr int kTitleWord = 232;
constexpr int kNoUnitsWord = 423;
constexpr int kLoggerWord = 230;
constexpr int kSecondsWord = 234;
constexpr int kSameLoggerWord = 380;
constexpr int kNoLoggerWord = 379;
constexpr int kNoRecordingWord = 378;
constexpr int kNoPathCaptionWord = 374;
constexpr int kNoPathWord = 375;
constexpr int kNoPipeWord = 376;
constexpr int kRunFailedWord = 377;
constexpr int kNoCorrelationWord = 118;
constexpr int kSuppressionWord = 95;
constexpr int kAttenuateMoreWord = 74;
constexpr int kAttenuateLessWord = 73;
constexpr int kAttenuateNoneWord = 72;
// The default survey material when no path gives one.
constexpr int kDefaultMaterial = 2;
// Waveform titles give the duration at the loggers' usual rate.
constexpr double kSecondsPerSample = 1.0 / 4800.0;
constexpr int kInitialPaneWidth = 750;
constexpr int kInitialPaneHeight = 400;

QString Decode(const QByteArray& bytes)
{
    return tw::text::decodeCp1252(bytes);
}

QString Formatted(int word, std::initializer_list<tw::text::FormatArgument> arguments)
{
    return Decode(tw::text::formatChecked(WordBytes(word), arguments));
}

bool SquareCurve()
{
    const CAppSettings* settings = GetAppSettings();
    return settings == nullptr || settings->squareCorrelationCurve != 0;
}

bool SquareSigned()
{
    const CAppSettings* settings = GetAppSettings();
    return settings == nullptr || settings->squareSignedCorrelation != 0;
}



}

CCorrelationView::CCorrelationView(QWidget* parent) : CCorrelationViewBase(parent)
{
    RegisterCommands();
}

CCorrelationView::~CCorrelationView()
{
    StopPlayback();
    // A view destroyed on its own takes its window with it.
    if (CCorrelationFrame* frame = GetFrame(); frame != nullptr && !frame->IsClosing())
        QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
    // The panes read the dialog's worker: they go first.
    for (CCorrelationChartPane*& pane : m_panes) {
        delete pane;
        pane = nullptr;
    }
    m_progressDialog.reset();
}

CBellvaneDoc* CCorrelationView::GetBellvaneDocument() const
{
    return qobject_cast<CBellvaneDoc*>(GetDocument());
}

CCorrelationFrame* CCorrelationView::GetFrame() const
{
    return qobject_cast<CCorrelationFrame*>(GetParentFrame());
}

CCorrelationPeakPane* CCorrelationView::GetCurvePane() const
{
    return static_cast<CCorrelationPeakPane*>(m_panes[kCurvePane]);
}

CCorrelationWavePane* CCorrelationView::GetWavePane(int logger) const
{
    return static_cast<CCorrelationWavePane*>(m_panes[logger == 1 ? kWavePane1 : kWavePane2]);
}

void CCorrelationView::OnInitialUpdate()
{
    if (CCorrelationFrame* frame = GetFrame())
        frame->AttachView();
}

void CCorrelationView::CreatePanes(int seriesCapacity)
{
    CCorrelationProgressDlg* dialog = m_progressDialog.get();
    m_panes[kCurvePane] = new CCorrelationPeakPane(dialog, this);
    // How the user likes correlation curves drawn (the Graph Options page),
    // read as the window opens: windows already open keep the way they draw.
    if (const CAppSettings* settings = GetAppSettings())
        m_panes[kCurvePane]->SetGraphType(settings->correlationGraphStyle);
    m_panes[kSignedPane] = new CCorrelationLagPane(dialog, this);
    m_panes[kMagnitudePane] = new CCorrelationLagPane(dialog, this);
    m_panes[kCoherencePane] = new CCoherencePane(dialog, this);
    m_panes[kWavePane1] = new CCorrelationWavePane(dialog, this);
    m_panes[kWavePane2] = new CCorrelationWavePane(dialog, this);
    m_panes[kSpectrumPane1] = new CCorrelationSpectrumPane(dialog, this);
    m_panes[kSpectrumPane2] = new CCorrelationSpectrumPane(dialog, this);
    m_panes[kWavePane1]->SetTwin(m_panes[kWavePane2]);
    m_panes[kWavePane2]->SetTwin(m_panes[kWavePane1]);
    m_panes[kSpectrumPane1]->SetTwin(m_panes[kSpectrumPane2]);
    m_panes[kSpectrumPane2]->SetTwin(m_panes[kSpectrumPane1]);
    for (CCorrelationChartPane* pane : m_panes) {
        pane->resize(kInitialPaneWidth, kInitialPaneHeight);
        pane->SetSeriesCapacity(seriesCapacity);
        pane->onSeriesSelected = [this](CCorrelationChartPane* selected) { OnPaneSeriesSelected(selected); };
        pane->onCursorText = [this](const QString& text) {
            if (CCorrelationFrame* frame = GetFrame())
                frame->SetInfoText(text);
        };
        pane->hide();
    }
    for (int pane : {kCurvePane, kSignedPane, kMagnitudePane}) {
        static_cast<CCorrelationPeakPane*>(m_panes[std::size_t(pane)])->onMarkerChanged =
            [this](CCorrelationPeakPane* changed, int marker) { OnMarkerChanged(changed, marker); };
    }
    SetPathCount(m_pathCount);
    LayoutPanes();
}

void CCorrelationView::resizeEvent(QResizeEvent* event)
{
    CCorrelationViewBase::resizeEvent(event);
    LayoutPanes();
}

void CCorrelationView::LayoutPanes()
{
    if (m_panes[kCurvePane] == nullptr)
        return;
    const QRect whole = rect();
    const int half = whole.width() / 2;
    for (int pane : {kCurvePane, kSignedPane, kMagnitudePane, kCoherencePane})
        m_panes[std::size_t(pane)]->setGeometry(whole);
    for (int pane : {kWavePane1, kSpectrumPane1})
        m_panes[std::size_t(pane)]->setGeometry(0, 0, half, whole.height());
    for (int pane : {kWavePane2, kSpectrumPane2})
        m_panes[std::size_t(pane)]->setGeometry(half, 0, whole.width() - half, whole.height());
    UpdateMinimumHeight();
}

void CCorrelationView::UpdateMinimumHeight()
{
    int least = 0;
    for (const CCorrelationChartPane* pane : m_panes) {
        if (pane != nullptr && pane->isVisibleTo(this) && pane->IsCreated())
            least = std::max(least, pane->MinimumHeight());
    }
    if (least != minimumHeight())
        setMinimumHeight(least);
}

bool CCorrelationView::ShowPair(const QByteArray& recordingKey, const CLoggerPair& pair,
                                const CCorrelationWorker* worker)
{
    m_pair = pair;
    m_pair.path.clear();
    m_recordingKey = recordingKey;
    CCorrelationFrame* frame = GetFrame();
    const auto* recordingList = frame ? FindControl<QComboBox>(frame->GetSettingsBar(), kRecordingListId) : nullptr;
    const int recordings = recordingList ? recordingList->count() : 0;

    if (worker != nullptr) {
        // The run is done; its pair's paths still place the printed report.
        SearchPairPaths();
        m_progressDialog = std::make_unique<CCorrelationProgressDlg>(*worker, this);
    } else {
        // High resolution, no overlap, no window, weighting 3.
        m_progressDialog = std::make_unique<CCorrelationProgressDlg>(1, 0, 0, 3, this);
        m_defaultParameters = true;
    }
    CreatePanes(2 * std::max(8, recordings));

    if (m_defaultParameters && !Correlate(true)) {
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        return false;
    }
    BuildAllSeries();
    m_previousPair = m_pair;
    ShowGraphType();
    ExchangeWithBar(false);
    if (frame != nullptr) {
        frame->RefillLoggerList();
        frame->FillGraphCountList(std::max(1, int(GetShownSeriesNames().size())));
    }
    ShowAllRecordings();
    return true;
}

void CCorrelationView::ShowAllRecordings()
{
    CAppSettings* settings = GetAppSettings();
    CCorrelationFrame* frame = GetFrame();
    if (settings == nullptr || settings->alwaysDisplayAllRecordings != 1 || frame == nullptr)
        return;
    const auto* list = FindControl<QComboBox>(frame->GetSettingsBar(), kRecordingListId);
    if (list == nullptr)
        return;
    // One warning of several paths is enough for all the recordings.
    const qint32 warnings = settings->multiplePathWarnings;
    settings->multiplePathWarnings = 0;
    const QByteArray shown = m_recordingKey;
    for (int entry = 0; entry < list->count(); ++entry) {
        const QByteArray key = tw::text::encodeCp1252(list->itemText(entry));
        if (key == shown)
            continue;
        m_recordingKey = key;
        ExchangeWithBar(false);
        Recalculate();
        frame->RefillLoggerList();
    }
    settings->multiplePathWarnings = warnings;
    frame->FillGraphCountList(std::max(1, int(GetShownSeriesNames().size())));
}

bool CCorrelationView::CheckPair() const
{
    CBellvaneDoc* document = GetBellvaneDocument();
    if (document == nullptr)
        return false;
    if (m_pair.loggerA == m_pair.loggerB) {
        document->ShowMessage(WordBytes(kSameLoggerWord));
        return false;
    }
    return true;
}

bool CCorrelationView::SetPairRecordings(CCorrelationWorker& worker)
{
    CBellvaneDoc* document = GetBellvaneDocument();
    std::shared_ptr<const CRecording> recordings[2];
    const QByteArray names[2] = {m_pair.loggerA, m_pair.loggerB};
    for (int logger = 0; logger < 2; ++logger) {
        const CLoggerData* data = document->GetLoggerMap().FindLogger(names[logger]);
        if (data == nullptr) {
            document->ShowMessage(tw::text::formatChecked(WordBytes(kNoLoggerWord), {names[logger]}));
            return false;
        }
        recordings[logger] = data->GetRecording(m_recordingKey);
        if (!recordings[logger]) {
            document->ShowMessage(tw::text::formatChecked(WordBytes(kNoRecordingWord), {names[logger]}));
            return false;
        }
    }
    const QString mixedRates = MixedSampleRatesText(names[0], *recordings[0], names[1], *recordings[1]);
    if (!mixedRates.isEmpty()) {
        tw::ui::messageService().showMessage(QCoreApplication::applicationName(), mixedRates,
                                             tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error, this);
        return false;
    }
    const quint32 count = recordings[0]->commonUsableLength;
    CCorrelationWorker::Samples samples1 = AlignedSamples(recordings[0], count);
    CCorrelationWorker::Samples samples2 = AlignedSamples(recordings[1], count);
    // Both recordings are read for the samples that both still hold.
    const int usable = int(std::min(samples1.size(), samples2.size()));
    m_sampleRates = {int(recordings[0]->params.sampleFrequency), int(recordings[1]->params.sampleFrequency)};
    m_commonSamples = usable;
    worker.SetRecordings(std::move(samples1), std::move(samples2), usable,
                         float(recordings[0]->params.sampleFrequency));
    return true;
}

void CCorrelationView::SearchPairPaths()
{
    CBellvaneDoc* document = GetBellvaneDocument();
    CLoggerPair searched = m_pair;
    searched.path.clear();
    m_search = document != nullptr ? document->GetPipeNetwork().FindPaths(searched) : PathSearchResult();
}

bool CCorrelationView::SetPairPipe(CCorrelationWorker& worker, bool allBands)
{
    CBellvaneDoc* document = GetBellvaneDocument();
    CCorrelationFrame* frame = GetFrame();
    float length = 0.0f;
    float velocity = 0.0f;
    int material = worker.GetMaterial();
    CFrequencyBandArray bands;
    int pathCount = 0;
    m_search = PathSearchResult();
    if (worker.GetUseLayoutPath()) {
        if (frame)
            frame->SetUsesLayout(true);
        CLoggerPair searched = m_pair;
        searched.path.clear();
        CPipeNetwork::TablesFault tablesFault;
        const bool found = document->GetPipeNetwork().GetPathVelocity(searched, length, velocity, bands, &m_search,
                                                                       nullptr, &tablesFault);
        // A path was found but its tables cannot serve it: the window does
        // not open, and says why unless the database's own box just did (a
        // cause it told once, at start-up, is told again here).
        if (!found && m_search.HasPath()) {
            if (!tablesFault.toldNow)
                PairRefusalBox::Show(m_pair, PairRefusalBox::OfTables(tablesFault), this);
            return false;
        }
        pathCount = found ? m_search.GetPathCount() : 0;
        // A velocity the user measured on this pair stands for the layout's.
        if (frame && frame->GetVelocityOverride() != 0.0f)
            velocity = frame->GetVelocityOverride();
    } else {
        if (frame)
            frame->SetUsesLayout(false);
        // Length and velocity are the worker's own, yet the leak results
        // still go on the pair's path of the layout.
        SearchPairPaths();
        length = worker.GetPipeLength();
        velocity = worker.GetSoundVelocity();
        CBandPassFilterTbl table;
        try {
            table.Open();
        } catch (const tw::odbc::DatabaseException& exception) {
            if (!tw::document::ShowDatabaseException(exception, tw::ui::MessageIcon::Error, this))
                PairRefusalBox::Show(m_pair, PairRefusalBox::OfDatabase(exception), this);
            return false;
        }
        if (CPipeNetwork::TablesFault fault;
            !table.AddMaterialBands(material == -1 ? kDefaultMaterial : material, bands, &fault.reason)) {
            PairRefusalBox::Show(m_pair, PairRefusalBox::OfTables(fault), this);
            return false;
        }
        pathCount = 1;
    }
    const CAppSettings* settings = GetAppSettings();
    const CorrelationWindowServices& services = correlationWindowServices();
    if (pathCount > 1 && settings != nullptr && settings->multiplePathWarnings != 0 && services.showMultiplePathWarning)
        services.showMultiplePathWarning(this);
    const int word = pathCount == 0 ? kNoPathWord : (length == 0.0f || velocity == 0.0f) ? kNoPipeWord : 0;
    if (word != 0) {
        tw::ui::messageService().showMessage(WordText(kNoPathCaptionWord),
                                             Formatted(word, {m_pair.loggerA, m_pair.loggerB}),
                                             tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::None, this);
        return false;
    }
    // Over the tables' bands, what else the exhaustive run refuses a path
    // for (no band of its materials) is refused here in the run's words; a
    // band the user set serves whatever the tables hold.
    if (allBands) {
        if (const PairRefusal::Reason refusal =
                PairRefusal::OfPath(length, velocity, bands.GetSize(), tw::document::PipeMaterialsDatabaseFile());
            !refusal.isEmpty()) {
            PairRefusalBox::Show(m_pair, refusal, this);
            return false;
        }
    }
    SetPathCount(pathCount);
    worker.SetPipe(length, velocity, worker.GetUseLayoutPath(), material);
    if (allBands)
        worker.SetBands(bands);
    else
        worker.SetBand(frame ? frame->GetBand() : FrequencyBand());
    return true;
}

bool CCorrelationView::Correlate(bool allBands)
{
    if (!m_progressDialog)
        return false;
    CCorrelationWorker& worker = m_progressDialog->GetWorker();
    if (!CheckPair())
        return false;
    const CAppSettings* settings = GetAppSettings();
    worker.SetMidPeakSuppression(settings != nullptr && settings->midPeakSuppression != 0);
    worker.SetAttenuationCount(m_attenuationCount);
    worker.SetPeakSettings(PeakSettingsFromProgram());
    if (!SetPairRecordings(worker) || !SetPairPipe(worker, allBands) || !CheckSegments(worker))
        return false;
    return HandleRunResult(m_progressDialog->RunCorrelation());
}

bool CCorrelationView::CheckSegments(const CCorrelationWorker& worker)
{
    const PairRefusal::Reason refusal =
        PairRefusal::OfRecordings(m_pair.loggerA, m_sampleRates[0], m_pair.loggerB, m_sampleRates[1], m_commonSamples,
                                  worker.GetFftHalfLength(), worker.GetSegmentCount());
    if (refusal.isEmpty())
        return true;
    PairRefusalBox::Show(m_pair, refusal, this);
    return false;
}

bool CCorrelationView::HandleRunResult(int result)
{
    if (result == kCorrelationCancelled)
        return false;
    CBellvaneDoc* document = GetBellvaneDocument();
    if (result != kCorrelationDone) {
        document->ShowMessage(WordBytes(kRunFailedWord));
        return false;
    }
    const std::shared_ptr<const CCrossCorrelator> correlation = m_progressDialog->GetWorker().GetResult();
    if (CCorrelationFrame* frame = GetFrame(); frame != nullptr && correlation)
        frame->SetBand(correlation->GetBand());
    // A correlation of silence or of a failed transform places no leak.
    if (!correlation || !IsResultUsable(*correlation)) {
        document->ShowMessage(WordBytes(kNoCorrelationWord), tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning);
        return false;
    }
    StoreLeakResults(*correlation);
    return true;
}

bool CCorrelationView::IsResultUsable(const CCrossCorrelator& result) const
{
    auto anyNonZero = [](const std::vector<float>& values) {
        return std::any_of(values.begin(), values.end(), [](float value) { return value != 0.0f; });
    };
    const std::vector<CComplexValue>& function = result.GetCrossSpectrum();
    const bool functionNonZero =
        std::any_of(function.begin(), function.end(), [](const CComplexValue& value) { return value.re != 0.0f; });
    return anyNonZero(result.GetCorrelationCurve()) && anyNonZero(result.GetCoherence()) && functionNonZero;
}

void CCorrelationView::StoreLeakResults(const CCrossCorrelator& result)
{
    CBellvaneDoc* document = GetBellvaneDocument();
    // The pair's latest correlation of a recording time stands for the
    // earlier ones (of this window, another or the matrix): each leak is
    // listed once per pair and time.
    document->GetPipeNetwork().leakResults.removeIf([this](const LeakResult& stored) {
        return stored.label == m_recordingKey && stored.pair.IsSamePair(m_pair);
    });
    const std::vector<float>& curve = result.GetCorrelationCurve();
    std::shared_ptr<const QByteArray> thumbnail;
    const std::vector<CorrelationPeak>& peaks = result.GetPeaks();
    for (int peak = 0; peak < int(peaks.size()); ++peak) {
        thumbnail = document->GetPipeNetwork().AddLeakResult(
            m_search, peaks[std::size_t(peak)].position, reinterpret_cast<qintptr>(GetFrame()), m_recordingKey,
            result.GetFoundPeakConfidence(peak), thumbnail, curve.data(), int(curve.size()), true);
    }
    document->PostLayoutRedraw();
}

bool CCorrelationView::Recalculate()
{
    if (!CorrelateBarChoice())
        return false;
    const bool newPair = m_pair.IsDifferentPair(m_previousPair);
    if (newPair) {
        EnableDrawing(false);
        for (CCorrelationChartPane* pane : m_panes) {
            for (int slot = 0; slot < pane->GetSeriesCapacity(); ++slot)
                RemoveSeries(*pane, slot);
        }
        m_previousPair = m_pair;
    }
    BuildAllSeries();
    if (newPair)
        EnableDrawing(true);
    ShowGraphType();
    ExchangeWithBar(false);
    if (CCorrelationFrame* frame = GetFrame())
        frame->RefillLoggerList();
    return true;
}

bool CCorrelationView::CorrelateBarChoice()
{
    const QByteArray shownKey = m_recordingKey;
    ExchangeWithBar(true);
    if (Correlate(false))
        return true;
    // The panes still show the pair before: so do the bar's lists again.
    m_pair = m_previousPair;
    m_recordingKey = shownKey;
    SearchPairPaths();
    SetPathCount(m_search.GetPathCount());
    ExchangePairWithBar(false);
    return false;
}

float CCorrelationView::RunAndGetVelocity()
{
    if (GetBellvaneDocument() == nullptr)
        return 0.0f;
    return CorrelateBarChoice() ? m_progressDialog->GetWorker().GetVelocity() : 0.0f;
}

// Through the current series, so the pane's display order loses it too.
void CCorrelationView::RemoveSeries(CCorrelationChartPane& pane, int slot)
{
    if (pane.GetSeries(slot) == nullptr)
        return;
    pane.SelectSeries(slot);
    pane.RemoveCurrentSeries();
}

void CCorrelationView::RemoveSeriesOfKey(const QString& key)
{
    for (CCorrelationChartPane* pane : m_panes) {
        for (int slot = 0; slot < pane->GetSeriesCapacity(); ++slot) {
            const CChartSeries* series = pane->GetSeries(slot);
            if (series != nullptr && series->Data().name == key)
                RemoveSeries(*pane, slot);
        }
    }
}

bool CCorrelationView::AddToPane(int pane, std::shared_ptr<CChartSeries> series)
{
    CCorrelationChartPane* chart = m_panes[std::size_t(pane)];
    series->Data().name = Decode(m_recordingKey);
    series->SetUnits(WordText(kNoUnitsWord));
    int slot = -1;
    if (chart->AddSeries(std::move(series), slot) == 2)
        return false;
    chart->RebuildSeries(slot, true, true);
    chart->ZoomFull();
    return true;
}

void CCorrelationView::AddThresholdLine(CChartSeries& series, const CCrossCorrelator& result)
{
    const CAppSettings* settings = GetAppSettings();
    if (settings == nullptr || settings->displayThresholdOnGraph != 1)
        return;
    ChartYReferenceLine& line = series.Data().yLines[0];
    line.enabled = true;
    line.value = CCorrelationGraphBuilder::ThresholdLevel(result, float(settings->leakLocationRangeFrom), SquareCurve());
    line.label = QStringLiteral("%1%").arg(settings->leakLocationRangeFrom);
    series.Data().yMax = std::max(series.Data().yMax, line.value);
}

void CCorrelationView::BuildAllSeries()
{
    const std::shared_ptr<const CCrossCorrelator> result =
        m_progressDialog ? m_progressDialog->GetWorker().GetResult() : nullptr;
    CBellvaneDoc* document = GetBellvaneDocument();
    if (!result || document == nullptr)
        return;
    RemoveSeriesOfKey(Decode(m_recordingKey));

    const CAppSettings* settings = GetAppSettings();
    auto curve = CCorrelationGraphBuilder::MakeCurveSeries(*result, SquareCurve());
    CCorrelationGraphBuilder::MarkOutOfBrackets(*curve, settings && settings->outOfBracketsEnable != 0,
                                                settings ? float(settings->outOfBracketsPercent) : 0.0f);
    AddThresholdLine(*curve, *result);
    AddToPane(kCurvePane, curve);
    AddToPane(kCoherencePane, CCorrelationGraphBuilder::MakeCoherenceSeries(*result));
    AddToPane(kSignedPane, CCorrelationGraphBuilder::MakeSignedCorrelationSeries(*result, SquareSigned()));
    AddToPane(kMagnitudePane, CCorrelationGraphBuilder::MakeMagnitudeSeries(*result, SquareSigned()));
    const QByteArray names[2] = {m_pair.loggerA, m_pair.loggerB};
    for (int logger = 0; logger < 2; ++logger) {
        const CLoggerData* data = document->GetLoggerMap().FindLogger(names[logger]);
        const auto recording = data ? data->GetRecording(m_recordingKey) : nullptr;
        if (recording) {
            auto wave = CCorrelationGraphBuilder::MakeWaveformSeries(recording->GetSamples());
            const double seconds = double(recording->GetSamples().size()) * kSecondsPerSample;
            wave->SetTitle(Decode(tw::text::formatChecked("%s %s : %.1f %s", {WordBytes(kLoggerWord), names[logger],
                                                                                seconds, WordBytes(kSecondsWord)})));
            AddToPane(logger == 0 ? kWavePane1 : kWavePane2, wave);
        }
        auto spectrum = CCorrelationGraphBuilder::MakeSpectrumSeries(*result, logger + 1);
        spectrum->SetTitle(Decode(tw::text::formatChecked("%s %s : ", {WordBytes(kLoggerWord), names[logger]})));
        CCorrelationSpectrumPane::PutReadingInTitle(spectrum->Data(),
                                                    CCorrelationSpectrumPane::StrongestPoint(spectrum->Data()));
        AddToPane(logger == 0 ? kSpectrumPane1 : kSpectrumPane2, spectrum);
    }
    if (CCorrelationFrame* frame = GetFrame()) {
        frame->SetFrameTitle(Decode(tw::text::formatChecked(
            "%s ( %s -> %s )", {WordBytes(kTitleWord), m_pair.loggerA, m_pair.loggerB})));
        QByteArray velocity;
        FormatVelocity(result->GetParameters().soundVelocity, velocity);
        if (auto* label = FindControl<QLabel>(frame->GetSettingsBar(), kVelocityTextId))
            label->setText(Decode(velocity));
    }
    // Peak labels belong on a layout the user drew, not on a survey sweep.
    if (CBellvaneDoc::IsHandDrawnLayout())
        PutPeakLabels(*result);
    PutPeakMarkers(*result);
}

void CCorrelationView::PutPeakLabels(const CCrossCorrelator& result)
{
    CCorrelationPeakPane* pane = GetCurvePane();
    for (const CorrelationPeak& peak : result.GetPeaks()) {
        QByteArray text;
        FormatLength(peak.position, text);
        const float value = SquareCurve() ? CCorrelationGraphBuilder::SignedSquare(peak.value) : peak.value;
        pane->AddTextNote(Decode(text), peak.index, value, -1);
    }
}

void CCorrelationView::PutPeakMarkers(const CCrossCorrelator& result)
{
    const float pathLength = m_search.HasPath() ? m_search.GetChosenLength() : result.GetParameters().pipeLength;
    const PeakMarkerRules rules = PeakMarkerRules::FromSettings(pathLength);
    const CorrelationParameters& parameters = result.GetParameters();
    const double limitMs =
        parameters.sampleRate > 0.0f ? parameters.fftHalfLength * 1000.0 / parameters.sampleRate : 0.0;
    QByteArray length;
    QByteArray velocity;
    FormatLength(parameters.pipeLength, length);
    FormatVelocity(parameters.soundVelocity, velocity);
    const QString lengthText = Decode(length) + QStringLiteral("   (") + Decode(velocity) + ')';
    for (int pane : {kCurvePane, kSignedPane, kMagnitudePane}) {
        auto* peakPane = static_cast<CCorrelationPeakPane*>(m_panes[std::size_t(pane)]);
        CPeakMarkerList markers;
        if (pane == kCurvePane)
            markers.Build(result, rules);
        else
            markers.Build(result, rules, 2 * parameters.fftHalfLength, limitMs);
        peakPane->SetStripTexts(lengthText, Decode(m_pair.loggerA), Decode(m_pair.loggerB));
        peakPane->SetMarkers(peakPane->GetSeries(), std::move(markers));
    }
}

void CCorrelationView::OnMarkerChanged(CCorrelationPeakPane* changed, int marker)
{
    for (int pane : {kCurvePane, kSignedPane, kMagnitudePane}) {
        auto* peakPane = static_cast<CCorrelationPeakPane*>(m_panes[std::size_t(pane)]);
        if (peakPane != changed)
            peakPane->SelectMarker(marker);
    }
}

void CCorrelationView::OnPaneSeriesSelected(CCorrelationChartPane* selected)
{
    const std::vector<int> shown = selected->ShownSlots();
    const int slot = selected->GetCurrentSeriesIndex();
    const auto position = std::find(selected->GetDisplayOrder().begin(), selected->GetDisplayOrder().end(), slot);
    if (position == selected->GetDisplayOrder().end())
        return;
    SelectSeries(int(position - selected->GetDisplayOrder().begin()));
    if (CCorrelationFrame* frame = GetFrame())
        frame->RefillLoggerList();
}

void CCorrelationView::ShowGraphType()
{
    CCorrelationFrame* frame = GetFrame();
    const int type = frame ? frame->GetGraphType() : kGraphDistance;
    for (CCorrelationChartPane* pane : m_panes) {
        if (pane != nullptr)
            pane->hide();
    }
    if (m_panes[kCurvePane] == nullptr)
        return;
    switch (type) {
    case kGraphTimeDomain: m_panes[kSignedPane]->show(); break;
    case kGraphTimeAbs: m_panes[kMagnitudePane]->show(); break;
    case kGraphCoherence: m_panes[kCoherencePane]->show(); break;
    case kGraphSampledData:
        m_panes[kWavePane1]->show();
        m_panes[kWavePane2]->show();
        break;
    case kGraphAutoSpectrum:
        m_panes[kSpectrumPane1]->show();
        m_panes[kSpectrumPane2]->show();
        break;
    default: m_panes[kCurvePane]->show(); break;
    }
    UpdateMinimumHeight();
}

void CCorrelationView::SetShownCount(int count)
{
    for (CCorrelationChartPane* pane : m_panes)
        pane->SetShownCount(count);
    // The legend has a row per shown series.
    UpdateMinimumHeight();
}

void CCorrelationView::SelectSeries(int index)
{
    for (CCorrelationChartPane* pane : m_panes) {
        const std::vector<int>& order = pane->GetDisplayOrder();
        if (index >= 0 && index < int(order.size()) && pane->GetSeries(order[std::size_t(index)]) != nullptr &&
            order[std::size_t(index)] != pane->GetCurrentSeriesIndex())
            pane->SelectSeries(order[std::size_t(index)]);
    }
}

void CCorrelationView::EnableDrawing(bool on)
{
    for (CCorrelationChartPane* pane : m_panes) {
        if (pane != nullptr)
            pane->EnableDrawing(on);
    }
}

void CCorrelationView::SetPathCount(int count)
{
    m_pathCount = count;
    if (GetCurvePane() != nullptr)
        GetCurvePane()->SetPathCount(count);
}

void CCorrelationView::SelectRecording(int seriesIndex)
{
    const CChartSeries* series = seriesIndex >= 0 ? GetCurvePane()->GetSeries(seriesIndex) : nullptr;
    m_recordingKey = series ? tw::text::encodeCp1252(series->Data().name) : QByteArray();
    ExchangeWithBar(false);
}

QStringList CCorrelationView::GetShownSeriesNames() const
{
    QStringList names;
    if (GetCurvePane() == nullptr)
        return names;
    for (int slot : GetCurvePane()->ShownSlots())
        names.append(GetCurvePane()->GetSeries(slot)->Data().name);
    return names;
}

void CCorrelationView::ExchangeWithBar(bool read)
{
    CCorrelationFrame* frame = GetFrame();
    if (frame == nullptr || !m_progressDialog)
        return;
    CCorrelationWorker& worker = m_progressDialog->GetWorker();
    ExchangePairWithBar(read);
    int graphType = frame->GetGraphType();
    frame->ExchangeGraphType(read, graphType);
    frame->SetGraphType(graphType);
    if (read) {
        frame->ExchangeSettings(true);
        worker.SetSegmentSettings(frame->GetOverlap(), frame->GetWindowType(), frame->GetActiveFilter());
        SearchPairPaths();
        SetPathCount(m_search.GetPathCount());
        worker.SetMode(frame->GetResolution());
        return;
    }
    frame->SetOverlap(qint16(worker.GetOverlap()));
    frame->SetWindowType(worker.GetWindowType());
    frame->SetActiveFilter(worker.GetWeighting());
    frame->SetResolution(worker.GetMode() == 1 ? 1 : 0);
    if (const auto result = worker.GetResult())
        frame->SetBand(result->GetBand());
    frame->ExchangeSettings(false);
}

void CCorrelationView::ExchangePairWithBar(bool read)
{
    CCorrelationFrame* frame = GetFrame();
    if (frame == nullptr)
        return;
    frame->ExchangeComboText(read, kFirstLoggerListId, m_pair.loggerA);
    frame->ExchangeComboText(read, kSecondLoggerListId, m_pair.loggerB);
    frame->ExchangeComboText(read, kRecordingListId, m_recordingKey);
}

void CCorrelationView::CopyPairNamesToClipboard(int mode)
{
    QByteArray text;
    switch (mode) {
    case 0: text = m_pair.loggerA; break;
    case 1: text = m_pair.loggerB; break;
    default: text = m_pair.loggerA + " -> " + m_pair.loggerB; break;
    }
    std::unique_ptr<QMimeData> data = CopyToGlobalMemory(text);
    if (data && QGuiApplication::clipboard() != nullptr)
        QGuiApplication::clipboard()->setMimeData(data.release());
}

void CCorrelationView::RemarkOutOfBrackets()
{
    const CAppSettings* settings = GetAppSettings();
    CCorrelationPeakPane* pane = GetCurvePane();
    if (pane == nullptr)
        return;
    for (int slot : pane->ShownSlots()) {
        CCorrelationGraphBuilder::MarkOutOfBrackets(*pane->GetSeries(slot),
                                                    settings && settings->outOfBracketsEnable != 0,
                                                    settings ? float(settings->outOfBracketsPercent) : 0.0f);
    }
    pane->Redraw();
}

void CCorrelationView::ReloadGraphs()
{
    CCorrelationPeakPane* pane = GetCurvePane();
    if (pane == nullptr)
        return;
    // Hidden series too, so that a larger graph count shows no stale
    // result; last display position first, so the current one comes last.
    std::vector<int> seriesSlots = pane->SeriesSlots();
    std::reverse(seriesSlots.begin(), seriesSlots.end());
    for (int slot : seriesSlots) {
        SelectRecording(slot);
        Recalculate();
    }
}

void CCorrelationView::OnViewMessage(const tw::docview::ViewMessage& message)
{
    if (message.id == CBellvaneDoc::kRemarkCorrelationGraphsMessage)
        RemarkOutOfBrackets();
    else if (message.id == CBellvaneDoc::kReloadCorrelationGraphsMessage)
        ReloadGraphs();
}

void CCorrelationView::OnUpdate(tw::docview::View* sender, qintptr hint, QObject* hintObject)
{
    CCorrelationFrame* frame = GetFrame();
    if (hint == CBellvaneDoc::kHintLoggersChanged && frame != nullptr) {
        frame->FillLoggerAndRecordingLists();
        ExchangePairWithBar(false);
    }
    CCorrelationViewBase::OnUpdate(sender, hint, hintObject);
}

void CCorrelationView::ForEachShownPane(const std::function<void(CCorrelationChartPane&)>& operation)
{
    for (CCorrelationChartPane* pane : m_panes) {
        if (pane != nullptr && pane->isVisibleTo(this))
            operation(*pane);
    }
}

void CCorrelationView::ChangeAttenuation(int command)
{
    switch (command) {
    case kAttenuateMoreCommand: ++m_attenuationCount; break;
    case kAttenuateLessCommand: --m_attenuationCount; break;
    default: m_attenuationCount = 0; break;
    }
    Recalculate();
    if (CCorrelationFrame* frame = GetFrame())
        frame->SetSuppressionText(m_attenuationCount >= 1 ? WordText(kSuppressionWord) : QString());
}

void CCorrelationView::ShowPeakSuppressionMenu()
{
    QMenu menu(this);
    const std::pair<int, int> entries[] = {{kAttenuateMoreWord, kAttenuateMoreCommand},
                                           {kAttenuateLessWord, kAttenuateLessCommand},
                                           {kAttenuateNoneWord, kAttenuateNoneCommand}};
    for (const auto& [word, command] : entries)
        menu.addAction(WordText(word))->setData(command);
    if (QAction* chosen = menu.exec(QCursor::pos()))
        ChangeAttenuation(chosen->data().toInt());
}

void CCorrelationView::RegisterCommands()
{
    onCommand(kZoomXCommand, [this] { ForEachShownPane([](CCorrelationChartPane& pane) { pane.ToggleZoomX(); }); });
    onCommand(kZoomYCommand, [this] { ForEachShownPane([](CCorrelationChartPane& pane) { pane.ToggleZoomY(); }); });
    onCommand(kZoomXYCommand, [this] { ForEachShownPane([](CCorrelationChartPane& pane) { pane.ToggleZoomXY(); }); });
    onCommand(kZoomOutCommand, [this] { ForEachShownPane([](CCorrelationChartPane& pane) { pane.ZoomOut(); }); });
    onCommand(kZoomFullCommand, [this] { ForEachShownPane([](CCorrelationChartPane& pane) { pane.ZoomFull(); }); });
    auto zoomCheck = [this](bool (CStyledChart::*isOn)() const) {
        return [this, isOn](tw::commands::CommandState& state) {
            if (m_printPreview)
                return;
            bool checked = false;
            ForEachShownPane([&](CCorrelationChartPane& pane) { checked = checked || (pane.*isOn)(); });
            state.setCheck(checked);
        };
    };
    onUpdateCommand(kZoomXCommand, zoomCheck(&CStyledChart::OnUpdateZoomX));
    onUpdateCommand(kZoomYCommand, zoomCheck(&CStyledChart::OnUpdateZoomY));
    onUpdateCommand(kZoomXYCommand, zoomCheck(&CStyledChart::OnUpdateZoomXY));
    onCommand(kLastSeriesCommand, [this] {
        const int last = GetCurvePane()->GetLastShownSeries();
        const std::vector<int>& order = GetCurvePane()->GetDisplayOrder();
        const auto position = std::find(order.begin(), order.end(), last);
        if (position != order.end())
            SelectSeries(int(position - order.begin()));
    });
    onUpdateCommand(kLastSeriesCommand, [this](tw::commands::CommandState& state) {
        state.enable(GetCurvePane() != nullptr && GetCurvePane()->ShownSlots().size() > 1 && !m_printPreview);
    });
    onCommand(kRemoveSeriesCommand, [this] {
        for (CCorrelationChartPane* pane : m_panes)
            pane->RemoveCurrentSeries();
        if (CCorrelationFrame* frame = GetFrame())
            frame->RefillLoggerList();
    });
    onCommand(kPeakSuppressionCommand, [this] { ShowPeakSuppressionMenu(); });
    onCommandRange(kAttenuateMoreCommand, kAttenuateLessCommand, [this](int id) { ChangeAttenuation(id); });
    onCommand(kPlayLogger1Command, [this] { Play(kPlayLogger1); });
    onCommand(kPlayLogger2Command, [this] { Play(kPlayLogger2); });
    onCommand(kPlayBothCommand, [this] { Play(kPlayBoth); });
    onCommand(kStopPlaybackCommand, [this] { StopPlayback(); });
    onCommand(kPrintCommand, [this] { Print(); });
    onCommand(kPrintPreviewCommand, [this] { PrintPreview(); });
}
