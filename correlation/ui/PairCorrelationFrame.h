#pragma once

#include "correlation/ui/CorrelationSettingsBar.h"
#include "platform/docview/Frame.h"

#include <QByteArray>
#include <QPointer>

class CBellvaneDoc;
class CLoggerToolBar;
class CPairCorrelationView;
class QComboBox;
class QMdiArea;

// The pair correlation window: the spectrum of every logger's recording of
// one start time. A toolbar (logger list, graph count, zoom) above the view,
// below it the correlation settings bar with Resolution, Overlap and the band
// (Window Type and Active Filter stay hidden: a spectrum is shown unweighted)
// or a slim bar.
//
// Opening it (the job's "pair correlation" command, after the user chose a
// recording key):
//     CPairCorrelationFrame::Open(document, key, mdiArea);
// which titles it "<word 233> ( <key> )" made unique, creates it (every
// spectrum is computed there) and shows it as a 750 x 400 child of the area.
// It never closes the job when it closes; whoever keeps a menu bar in step
// with the open windows listens to its destroyed() signal.
class CPairCorrelationFrame : public tw::docview::Frame, public CCorrelationSettingsBar
{
    Q_OBJECT

public:
    static constexpr int kTitleWord = 233;
    static constexpr int kSettingsBarId = 204;
    static constexpr int kSlimBarId = 307;
    static constexpr int kCursorFrequencyId = 255;
    static constexpr int kCursorValueId = 256;

    CPairCorrelationFrame(CBellvaneDoc* document, const QByteArray& recordingKey, QWidget* parent = nullptr);
    ~CPairCorrelationFrame() override;

    static QString MakeTitle(const CBellvaneDoc& document, const QByteArray& recordingKey);
    // Creates, titles and shows the window; null when its view could not be
    // created (nothing is left behind then).
    static CPairCorrelationFrame* Open(CBellvaneDoc& document, const QByteArray& recordingKey, QMdiArea* area);

    // Builds the toolbar, the bars and the view window, whose creation
    // computes the spectra; adds the view to the document. Returns the
    // view-created flag.
    bool Create();
    bool IsViewCreated() const { return m_viewCreated; }

    void InitSettingsBar();
    void ShowSettingsBar(bool slim);
    // "1" ... "count + 1", the stored graph count's entry selected.
    void FillGraphCountList(int count);
    void SetGraphCount(int index);
    void SelectLogger(int position);
    void RefillLoggerCombo();
    void SetCursorText1(const QString& text);
    void SetCursorText2(const QString& text);
    void OnToolBarCommand(int commandId);

    int GetGraphCount() const { return m_graphCount; }
    const QByteArray& GetRecordingKey() const { return m_recordingKey; }
    CPairCorrelationView* GetView() const { return m_view; }
    CLoggerToolBar* GetToolBar() const { return m_toolBar; }
    // A control of either bar by its id; null for ids the bars do not have.
    QWidget* GetControl(int id) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The scrolling page of the view and the bars under the toolbar.
    QWidget* BuildPage();
    QWidget* BuildSettingsBar();
    QWidget* BuildSlimBar();
    void ConnectToolBar();

    QPointer<CPairCorrelationView> m_view;
    bool m_viewCreated = false;
    int m_graphCount = 1;
    QByteArray m_recordingKey;
    QWidget* m_client = nullptr;
    CLoggerToolBar* m_toolBar = nullptr;
};
