#pragma once

#include "correlation/ui/CorrelationViewBase.h"

#include <QByteArray>
#include <QPointer>

#include <memory>
#include <vector>

class CBellvaneDoc;
class CCorrelationProgressDlg;
class CPairCorrelationChart;
class CPairCorrelationFrame;
class CRecording;

// The pair correlation window's view: the auto-spectrum of every logger that
// holds a recording under the window's key, each correlated with itself on
// the progress dialog's worker and drawn scaled so that its largest value is
// 100, over 0 ... half the sample rate. Apply recomputes the current logger
// with the settings bar's resolution, overlap and band.
class CPairCorrelationView : public CCorrelationViewBase
{
    Q_OBJECT

public:
    static constexpr int kWordLogger = 230;
    static constexpr int kWordSpectrum = 258;
    static constexpr int kWordNoUnits = 423;
    static constexpr int kWordNoSpectrum = 803; // "Logger %s: no spectrum, ..."

    enum Command : int {
        kCommandZoomX = 32840,
        kCommandZoomY = 32841,
        kCommandZoomXY = 32842,
        kCommandZoomOut = 32843,
        kCommandZoomFull = 32844,
        kCommandLastShownLogger = 32876,
    };

    CPairCorrelationView(CBellvaneDoc* document, const QByteArray& recordingKey);
    ~CPairCorrelationView() override;

    // Creates the chart and draws every logger's spectrum.
    void OnCreate(CPairCorrelationFrame* frame);

    // The current logger's recording through the worker, its spectrum added
    // to the chart; false when the run gave no spectrum (nothing is drawn
    // for the logger then, and the user is told).
    bool CorrelateAndPlot();
    bool AddSpectrumSeries(const QByteArray& loggerId, std::vector<float> spectrum);
    // Apply.
    void Recalculate();
    // read true: the bar's settings into the worker; false the other way.
    void ExchangeData(bool read);
    // The view is never lower than its chart's least height: in a small
    // window the frame scrolls it instead of squeezing the plot away.
    void UpdateMinimumHeight();

    bool IsViewCreated() const { return m_viewCreated; }
    CPairCorrelationChart* GetChart() const { return m_chart; }
    CPairCorrelationFrame* GetFrame() const;
    CCorrelationProgressDlg& GetProgressDialog() const { return *m_progressDialog; }
    const QByteArray& GetCurrentLogger() const { return m_currentLogger; }

    // Scales the values so that the largest is 100; a spectrum whose largest
    // value is 0 or less (a silent recording) becomes a flat line at 0.
    static void ScaleToPercent(std::vector<float>& values);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RegisterCommands();

    bool m_viewCreated = true;
    QPointer<CBellvaneDoc> m_document;
    CPairCorrelationChart* m_chart = nullptr;
    QPointer<CPairCorrelationFrame> m_frame;
    QByteArray m_currentLogger;
    QByteArray m_recordingKey;
    std::unique_ptr<CCorrelationProgressDlg> m_progressDialog;
    std::shared_ptr<const CRecording> m_recording;
};
