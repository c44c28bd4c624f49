#pragma once

#include "correlation/ui/CorrelationViewBase.h"
#include "document/DataConvert.h"
#include "document/LoggerPair.h"
#include "document/PathSearch.h"
#include "platform/print/Printable.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QPointer>

#include <array>
#include <memory>

class CBellvaneDoc;
class CCorrelationChartPane;
class CCorrelationFrame;
class CCorrelationPeakPane;
class CCorrelationProgressDlg;
class CCorrelationWavePane;
class CCorrelationWorker;
class CCrossCorrelator;
class CChartSeries;
namespace tw::sound {
class SoundPlayer;
}

// The view of the correlation window. It correlates one logger pair's
// recordings through its progress dialog's worker: the samples from the job's
// loggers, the path length, length-weighted velocity and band-pass bands from
// the pipe network, the peak settings from the program's settings. It stores
// each peak found as a leak result on the path (only after the correlation
// passed its own success test), tells the other views, and draws the result
// in its eight chart panes, one series per correlated recording. It also
// prints the correlation page and plays the pair's recordings.
class CCorrelationView : public CCorrelationViewBase, public CDataConvert, public tw::print::Printable
{
    Q_OBJECT

public:
    enum Pane : int {
        kCurvePane = 0,
        kSignedPane = 1,
        kMagnitudePane = 2,
        kCoherencePane = 3,
        kWavePane1 = 4,
        kWavePane2 = 5,
        kSpectrumPane1 = 6,
        kSpectrumPane2 = 7,
        kPaneCount = 8,
    };
    // Playback flags: which logger plays.
    enum PlaybackFlags : int { kPlayLogger1 = 1, kPlayLogger2 = 2, kPlayBoth = 3 };
    static constexpr int kPlaybackTimerPeriod = 10; // milliseconds
    static constexpr char kPlaybackFileName[] = "tidewhirl.wav";

    explicit CCorrelationView(QWidget* parent = nullptr);
    ~CCorrelationView() override;

    // Set-up for a pair: the progress dialog, the panes, the correlation
    // (unless an already-run worker is given) and its graphs. False, with the
    // view's window closing, when the correlation failed.
    bool ShowPair(const QByteArray& recordingKey, const CLoggerPair& pair, const CCorrelationWorker* worker);
    // Runs the correlation of the pair and the recording key; in all bands
    // of the path's materials, or in the frame's band.
    bool Correlate(bool allBands);
    // Takes the bar's settings and correlates again in the frame's band.
    bool Recalculate();
    // The sound velocity implied by the strongest lag; 0 when the run failed.
    float RunAndGetVelocity();
    // 0 logger 1's name, 1 logger 2's, 2 "A -> B".
    void CopyPairNamesToClipboard(int mode);

    void ShowGraphType();
    void SetShownCount(int count);
    void SelectSeries(int index);
    void EnableDrawing(bool on);
    void SetPathCount(int count);
    // The recording key becomes the name of that series of the curve pane.
    void SelectRecording(int seriesIndex);
    // Exchange with the frame's bar: true reads the bar.
    void ExchangeWithBar(bool read);
    // The same for the pair and the recording key alone.
    void ExchangePairWithBar(bool read);

    // Names of the curve pane's shown series, current first.
    QStringList GetShownSeriesNames() const;
    CCorrelationChartPane* GetPane(int pane) const { return m_panes[std::size_t(pane)]; }
    CCorrelationPeakPane* GetCurvePane() const;
    CCorrelationWavePane* GetWavePane(int logger) const;
    CCorrelationProgressDlg* GetProgressDialog() const { return m_progressDialog.get(); }
    const CLoggerPair& GetPair() const { return m_pair; }
    const QByteArray& GetRecordingKey() const { return m_recordingKey; }
    int GetPathCount() const { return m_pathCount; }
    int GetAttenuationCount() const { return m_attenuationCount; }
    bool IsInPrintPreview() const { return m_printPreview; }
    int GetPlaybackFlags() const { return m_playbackFlags; }
    bool IsPlaybackTimerActive() const { return m_playbackTimer.isActive(); }

    // Playback of the pair: 1 logger 1, 2 logger 2, 3 both.
    void Play(int flags);
    void StopPlayback();
    // Writes the playback file; false when a logger or recording is missing
    // or the file could not be written.
    bool WritePlaybackFile(int flags, const QString& path) const;
    // The player the view plays through; the system's default output unless
    // one is given (tests give one that stands in for a sound card).
    void SetSoundPlayer(std::unique_ptr<tw::sound::SoundPlayer> player);

    // Printing: one landscape page.
    int beginPrinting(QPainter& painter, QPrinter& printer) override;
    void printPage(QPainter& painter, QPrinter& printer, const tw::print::PrintInfo& info) override;
    void endPrinting(QPainter& painter, QPrinter& printer) override;
    // The print dialog, then the page.
    void Print();
    // Prints the page into a PDF file.
    bool PrintToPdf(const QString& path);
    void PrintPreview();

    void OnViewMessage(const tw::docview::ViewMessage& message) override;
    void OnInitialUpdate() override;
    // The job's loggers changed (renamed, downloaded, deleted): the bar's
    // lists offer them as they are, the shown pair still chosen.
    void OnUpdate(tw::docview::View* sender, qintptr hint, QObject* hintObject) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CBellvaneDoc* GetBellvaneDocument() const;
    CCorrelationFrame* GetFrame() const;
    void CreatePanes(int seriesCapacity);
    void LayoutPanes();
    // The view is never lower than its shown panes' least height: in a small
    // window the frame scrolls it instead of squeezing the plot away.
    void UpdateMinimumHeight();
    bool CheckPair() const;
    bool SetPairRecordings(CCorrelationWorker& worker);
    bool SetPairPipe(CCorrelationWorker& worker, bool allBands);
    // Recordings shorter than one segment of the worker's transform are
    // refused in the exhaustive run's words.
    bool CheckSegments(const CCorrelationWorker& worker);
    // The pair's paths on the layout, which leak results and the printed
    // report follow.
    void SearchPairPaths();
    bool HandleRunResult(int result);
    // Reads the bar and correlates its choice in the frame's band. A pair
    // or recording refused leaves the view and the bar's lists on the pair
    // and recording they showed before.
    bool CorrelateBarChoice();
    bool IsResultUsable(const CCrossCorrelator& result) const;
    void StoreLeakResults(const CCrossCorrelator& result);
    void BuildAllSeries();
    void RemoveSeriesOfKey(const QString& key);
    static void RemoveSeries(CCorrelationChartPane& pane, int slot);
    bool AddToPane(int pane, std::shared_ptr<CChartSeries> series);
    void AddThresholdLine(CChartSeries& series, const CCrossCorrelator& result);
    void PutPeakLabels(const CCrossCorrelator& result);
    void PutPeakMarkers(const CCrossCorrelator& result);
    void RemarkOutOfBrackets();
    void ReloadGraphs();
    void ShowAllRecordings();
    void OnPaneSeriesSelected(CCorrelationChartPane* pane);
    void OnMarkerChanged(CCorrelationPeakPane* pane, int marker);
    void ChangeAttenuation(int command);
    void ShowPeakSuppressionMenu();
    void RegisterCommands();
    void ForEachShownPane(const std::function<void(CCorrelationChartPane&)>& operation);
    bool PlaybackRecordings(std::shared_ptr<const class CRecording>& recording1,
                            std::shared_ptr<const class CRecording>& recording2) const;
    void PrintFooter(QPainter& painter, const QRect& page);
    void PrintCurve(QPainter& painter, const QRect& area);
    void PrintReport(QPainter& painter, const QRect& area);
    void PrintLayoutMap(QPainter& painter, const QRect& area);
    // The pair's recordings as 16-bit PCM; empty when one is missing.
    QByteArray PlaybackPcm(int flags, int& channels) const;

    std::array<CCorrelationChartPane*, kPaneCount> m_panes{};
    CLoggerPair m_previousPair;
    CLoggerPair m_pair;
    QByteArray m_recordingKey;
    bool m_defaultParameters = false;
    std::unique_ptr<CCorrelationProgressDlg> m_progressDialog;
    // The paths of the pair found by the last correlation; its peaks are
    // placed on the chosen one.
    PathSearchResult m_search;
    // The sample rates of the pair's recordings and the samples both hold,
    // as the last correlation took them.
    std::array<int, 2> m_sampleRates{};
    int m_commonSamples = 0;
    int m_pathCount = 0;
    int m_attenuationCount = 0;
    bool m_printPreview = false;
    bool m_printing = false;
    int m_playbackFlags = 0;
    QBasicTimer m_playbackTimer;
    std::unique_ptr<tw::sound::SoundPlayer> m_player;
};
