#pragma once

#include "platform/commands/CommandTarget.h"
#include "platform/docview/View.h"

#include <QByteArray>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CBellvaneDoc;
class CCorrelationProgressDlg;
class CMessageList;
class CNoiseEnergyCalc;
class CNoiseEnergyChart;
class CNoiseEnergyFrame;
class CRecording;

// The noise energy window's view: for every logger that holds a recording
// under the window's key, the noise energy per segment of the recording and
// in a band of its auto-spectrum, each charted per logger and summarised in
// one bar per logger. All the computing happens once, when the frame creates
// the view window (OnCreate); Apply recomputes from the calculators kept.
class CNoiseEnergyView : public tw::docview::View, public tw::commands::CommandTarget
{
    Q_OBJECT

public:
    // The four charts; derive-from and display type choose the one shown.
    enum ChartIndex { kSegmentChart = 0, kMinimumChart = 1, kBandChart = 2, kBandSummaryChart = 3 };

    // Word-table texts.
    static constexpr int kWordLogger = 230;     // a series' name: "<word> <logger ID>"
    static constexpr int kWordNoUnits = 423;
    static constexpr int kWordMinimumAverage = 55; // the summary series' name
    static constexpr int kWordCalculationFailed = 663;
    static constexpr int kWordNoAutoSpectrum = 802; // "Logger %s: no auto-spectrum, ..."

    // The view's commands, from the window's toolbar.
    enum Command : int {
        kCommandZoomX = 32835,
        kCommandZoomY = 32836,
        kCommandZoomXY = 32837,
        kCommandZoomOut = 32838,
        kCommandZoomFull = 32839,
        kCommandLastShownLogger = 32873,
    };

    struct LoggerCalculator
    {
        QByteArray loggerId;
        std::unique_ptr<CNoiseEnergyCalc> calculator;
    };
    // In the logger iterator's order (ascending numeric ID), the order of the
    // charts' series and of the export's columns.
    using Calculators = std::vector<LoggerCalculator>;

    CNoiseEnergyView(CBellvaneDoc* document, const QByteArray& recordingKey);
    ~CNoiseEnergyView() override;

    // Creates the charts, calculates every logger, shows the failures (each
    // distinct text once), charts the results and writes the export.
    // False when every recording of the key was refused (the reasons shown).
    bool OnCreate(CNoiseEnergyFrame* frame);

    void ShowVisibleChart();
    bool AddValueSeries(const QByteArray& loggerId, const CNoiseEnergyCalc& calculator, CNoiseEnergyChart& chart);
    bool AddSummarySeries(const Calculators& calculators, CNoiseEnergyChart& chart);
    // The recording's auto-spectrum over 0 ... 2400 Hz; false, with the
    // spectrum empty, when the run failed or was cancelled.
    bool RunAutoSpectrum(const std::shared_ptr<const CRecording>& recording, std::vector<float>& spectrum);
    // Apply: every calculator again with the frame's settings; failures are
    // shown at once and a failed calculator keeps its previous values.
    void Recalculate(std::uint16_t segmentSize, std::uint16_t overlap);
    // The segment values of every logger into the export folder.
    void ExportNoiseEnergy() const;
    // save true: the bar's radios and band edits into the frame; false the
    // other way.
    void ExchangeData(bool save);

    CNoiseEnergyChart* GetChart(int index) const { return m_charts[std::size_t(index)]; }
    // The chart that derive-from and display type choose.
    CNoiseEnergyChart* GetVisibleChart() const;
    int GetLoggerCount() const { return m_loggerCount; }
    const Calculators& GetSegmentCalculators() const { return m_segmentCalculators; }
    const Calculators& GetBandCalculators() const { return m_bandCalculators; }
    CCorrelationProgressDlg& GetProgressDialog() const { return *m_progressDialog; }
    const QByteArray& GetRecordingKey() const { return m_recordingKey; }
    CNoiseEnergyFrame* GetFrame() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateCharts();
    void CalculateLogger(const QByteArray& loggerId, std::uint16_t calibrationRange, std::uint8_t calibrationGain,
                         const std::shared_ptr<const CRecording>& recording, CMessageList& messages);
    QString FailureText(const CNoiseEnergyCalc& calculator, int code) const;
    QString NoSpectrumText(const QByteArray& loggerId) const;
    void RemoveAllSeries();
    void RunZoomCommand(int id);
    void UpdateZoomCommand(tw::commands::CommandState& state);

    std::array<CNoiseEnergyChart*, 4> m_charts{};
    QPointer<CNoiseEnergyFrame> m_frame;
    QPointer<CBellvaneDoc> m_document;
    QByteArray m_recordingKey;
    std::unique_ptr<CCorrelationProgressDlg> m_progressDialog;
    Calculators m_segmentCalculators;
    Calculators m_bandCalculators;
    int m_loggerCount = 0;
};
