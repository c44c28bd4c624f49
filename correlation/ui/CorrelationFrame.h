#pragma once

#include "correlation/PairRefusal.h"
#include "correlation/ui/CorrelationSettingsBar.h"
#include "correlation/ui/CorrelationView.h"
#include "document/LoggerPair.h"
#include "platform/commands/CommandTarget.h"
#include "platform/docview/Frame.h"

#include <QByteArray>
#include <QPointer>

#include <optional>

class CCorrelationToolBar;
class CCorrelationWorker;
class QLabel;

// The child window of one correlation: one logger pair and one recording,
// correlated and drawn by its CCorrelationView. Above the view the toolbar;
// below it either the settings bar (pair, recording, correlation settings,
// band, graph types) or the slim graph-type bar. Callers make the frame with
// the correlation template (see CorrelationTemplate.h), then call ShowPair.
//
// Closing a correlation window never closes the job: the view leaves the
// document before the frame closes.
class CCorrelationFrame : public tw::docview::Frame, public CCorrelationSettingsBar, public tw::commands::CommandTarget
{
    Q_OBJECT

public:
    explicit CCorrelationFrame(QWidget* parent = nullptr);
    ~CCorrelationFrame() override;

    // Puts the template's view between the toolbar and the bars; done once.
    void AttachView();
    // Moves the window to its place and size at opening, in its area's top
    // left corner; a window the area shows maximised keeps them as the place
    // it is restored to.
    void MoveToOpeningPlace();

    // Shows the pair's correlation of the recording `recordingName`. An empty
    // pair takes the first pair of loggers that share the recording and have
    // a path between them that the exhaustive run would correlate; the first
    // pair passed over that has a path is told once. A worker (an
    // exhaustive-matrix cell's, already run) is shown without running again.
    // False, after the reason was shown, when there is nothing to show; the
    // caller then destroys the frame.
    bool ShowPair(const QByteArray& recordingName, CLoggerPair pair, int pathCount,
                  const CCorrelationWorker* worker = nullptr);
    // A pair with a path that the exhaustive run refuses, and why; the
    // database's own box may have told the cause just now.
    struct RefusedPair
    {
        CLoggerPair pair;
        PairRefusal::Reason reason;
        bool toldNow = false;
    };
    // The pair ShowPair takes for an empty one. The first pair with a path
    // passed over goes to `refused`; a database that cannot be read ends
    // the search, since it serves no pair.
    bool FindPairByRecording(const QByteArray& recordingName, CLoggerPair& pair,
                             std::optional<RefusedPair>* refused = nullptr);
    void DestroyView();

    void FillSettingsBar();
    // The two logger lists and the recording list of the settings bar, for
    // the job's loggers and recordings as they are now.
    void FillLoggerAndRecordingLists();
    void ShowSettingsLists();
    // The slim graph-type bar, or the settings bar.
    void ShowSettingsBar(bool slim);
    void EnableLoggerLists(bool enable);
    void SetInfoText(const QString& text);
    // The peak-suppression indicator beside the info text.
    void SetSuppressionText(const QString& text);

    // Toolbar lists.
    void FillGraphCountList(int count);
    void SetGraphCount(int selection);
    void SelectDisplayedSeries(int index);
    void RefillLoggerList();
    void SetDrawing(bool on);

    // Graph types 0 ... 5: the view shows that pane, the bars keep in step.
    void OnGraphType(int type);

    // The word-table text of a toolbar control, cut to 79 characters; false
    // for an id the frame has no text for.
    virtual bool OnToolTipText(int id, QString& text) const;

    // Routes a command to the view first, then to the frame.
    bool ExecuteCommand(int id);
    // The state of a command, from the view or the frame.
    void UpdateCommand(tw::commands::CommandState& state);

    CCorrelationView* GetView() const { return m_view; }
    CCorrelationToolBar* GetToolBar() const { return m_toolBar; }
    const QByteArray& GetRecordingName() const { return m_recordingName; }
    int GetGraphCount() const { return m_graphCount; }
    bool IsVelocityShown() const { return m_velocityDisplay; }
    float GetMeasuredVelocity() const { return m_measuredVelocity; }
    // The measured velocity while the toolbar shows it, else 0: the velocity
    // the view then correlates with instead of the layout's.
    float GetVelocityOverride() const { return m_velocityDisplay ? m_measuredVelocity : 0.0f; }
    // The velocity button's text: not measured yet, or the velocity.
    QString VelocityText() const;
    bool AreSettingsListsShown() const { return m_settingsShown; }
    Qt::WindowStates GetLastWindowState() const { return m_lastWindowState; }
    void RememberWindowState() { m_lastWindowState = windowState(); }
    void SetUsesLayout(bool uses) { m_usesLayout = uses; }
    bool UsesLayout() const { return m_usesLayout; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildBars();
    QWidget* BuildSettingsBar();
    QWidget* BuildGraphTypeBar();
    void AddGraphTypeButtons(QWidget* bar, class QBoxLayout* layout);
    void SetTexts();
    void FillRecordingList();
    void DetachViewFromDocument();
    void MeasureVelocity();
    void RegisterCommands();

    QPointer<CCorrelationView> m_view;
    bool m_velocityDisplay = false;
    float m_measuredVelocity = 0.0f;
    int m_graphCount = 1;
    CCorrelationToolBar* m_toolBar = nullptr;
    Qt::WindowStates m_lastWindowState = Qt::WindowNoState;
    QByteArray m_recordingName;
    bool m_settingsShown = false;
    bool m_usesLayout = true;
    QWidget* m_container = nullptr;
    // The page under the toolbar: the view, then the bars.
    class QVBoxLayout* m_pageLayout = nullptr;
};
