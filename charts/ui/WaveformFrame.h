#pragma once

#include "charts/ui/JobViewerFrame.h"

#include <QByteArray>
#include <QPointer>

class CBellvaneDoc;
class CRecordingView;
class CWaveformToolBar;
class QLabel;
class QMdiArea;
class QStatusBar;

// The recording waveform window: the recordings of every logger under one
// recording key as waveforms, a toolbar to choose, count, zoom, play and
// export them, and a status bar with the current recording's duration.
//
// The job view opens it with Open() and keeps a QPointer to it, which
// clears itself when the window closes; closing it leaves the job open.
class CWaveformFrame : public CJobViewerFrame
{
    Q_OBJECT

public:
    // Word-table text of the seconds unit of the duration.
    static constexpr int kWordSeconds = 234;

    CWaveformFrame(CBellvaneDoc& document, const QByteArray& key, QWidget* parent = nullptr);
    ~CWaveformFrame() override;

    // Makes the window for the job's recordings under `key`, its view added
    // to the job, as a child of `area` (a top-level window without one), and
    // shows it. The device watch pauses while the window is made.
    static CWaveformFrame* Open(CBellvaneDoc& document, const QByteArray& key, QMdiArea* area = nullptr);

    CRecordingView* GetRecordingView() const { return m_view; }
    CWaveformToolBar* GetToolBar() const { return m_toolBar; }
    QStatusBar* GetStatusBar() const { return m_statusBar; }
    QString GetDurationText() const;
    QByteArray GetKey() const { return m_key; }
    int GetShownCount() const { return m_shownCount; }

    // "%.1f %s": the current series' length in seconds, and the unit.
    void WriteDuration();
    void FillCountCombo();
    void FillSeriesCombo();
    // The series combo's choice: that series becomes current, playback stops.
    void OnSeriesChosen(int position);
    // The count combo's choice: position + 1 series are shown.
    void OnCountChosen(int position);
    // Checks and enables the toolbar's buttons from the view.
    void UpdateToolbar();
    // Runs a toolbar command through the view.
    void OnToolbarCommand(int commandId);

    // The length shown for a recording of `samples`: 4800 samples to the
    // second, in single precision: the rounding of the digits shown depends
    // on it.
    static float DurationSeconds(int samples);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void ShowSeries(int count);

    QStatusBar* m_statusBar;
    QLabel* m_panes[2];
    QByteArray m_key;
    int m_shownCount = 1;
    CWaveformToolBar* m_toolBar;
    QPointer<CRecordingView> m_view;
};
