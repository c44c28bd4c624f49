#pragma once

#include <QPointer>
#include <QToolBar>

class CExhaustiveCorrelationFrame;
class QAction;
class QComboBox;

// Stop, Restart and the list of graph kinds the matrix cells draw
// ("Exhaustive Correlation Display Mode": distance, time, absolute time).
class CExhaustiveCorrelationToolBar : public QToolBar
{
    Q_OBJECT

public:
    enum CommandId : int {
        kCommandRestart = 32869,
        kCommandStop = 32870,
        kDisplayModeList = 32871,
    };
    static constexpr int kToolBarId = 291;
    // Word-table texts of the tooltips and the list's entries.
    static constexpr int kWordRestartTip = 512;
    static constexpr int kWordStopTip = 511;
    static constexpr int kWordDistanceGraph = 254;
    static constexpr int kWordTimeGraph = 646;
    static constexpr int kWordAbsoluteTimeGraph = 647;

    // The display mode starts as "Default Correlation Graph Type".
    explicit CExhaustiveCorrelationToolBar(CExhaustiveCorrelationFrame* frame, QWidget* parent = nullptr);

    QAction* GetStopAction() const { return m_stop; }
    QAction* GetRestartAction() const { return m_restart; }
    QComboBox* GetDisplayModeList() const { return m_displayModes; }

private:
    void OnDisplayModeChosen(int index);

    QPointer<CExhaustiveCorrelationFrame> m_frame;
    QAction* m_stop = nullptr;
    QAction* m_restart = nullptr;
    QComboBox* m_displayModes = nullptr;
};
