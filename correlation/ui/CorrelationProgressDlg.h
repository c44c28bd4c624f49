#pragma once

#include "correlation/CorrelationWorker.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// The modal dialog that hosts one correlation worker while it correlates and
// shows its progress. RunCorrelation is the blocking "correlate now" of the
// correlation windows; the same dialog serves any number of runs.
class CCorrelationProgressDlg : public QDialog
{
    Q_OBJECT

public:
    CCorrelationProgressDlg(int mode, int overlap, int windowType, int weighting, QWidget* parent = nullptr);
    // Runs a copy of the given worker: its parameters, bands and result.
    CCorrelationProgressDlg(const CCorrelationWorker& worker, QWidget* parent = nullptr);
    // Hosts a worker made by the caller.
    CCorrelationProgressDlg(std::unique_ptr<CCorrelationWorker> worker, QWidget* parent = nullptr);
    ~CCorrelationProgressDlg() override;

    // Starts the worker's run and shows the dialog until it ends:
    // kCorrelationDone, kCorrelationFailed (also when the run cannot start)
    // or kCorrelationCancelled.
    int RunCorrelation();

    CCorrelationWorker& GetWorker() { return *m_worker; }

    QProgressBar* GetProgressBar() const { return m_progressBar; }
    QLabel* GetTextLabel() const { return m_text; }
    QPushButton* GetCancelButton() const { return m_cancelButton; }

public slots:
    // Cancel, Escape and closing the window: the dialog stays up until the
    // run notices the stop.
    void reject() override;
    // Enter does nothing: only the run's end closes the dialog.
    void accept() override {}

private:
    void BuildControls();
    void ConnectWorker();
    void OnProgress(std::uint64_t runId, int percent);
    void OnRunEnded(std::uint64_t runId, CorrelationRunResult result);

    std::unique_ptr<CCorrelationWorker> m_worker;
    std::uint64_t m_currentRun = 0;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
