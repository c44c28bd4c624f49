#pragma once

#include "comms/LoggerJobEngine.h"

#include <QDialog>

#include <memory>

class CTransferAnimationDlg;
class QLabel;
class QProgressBar;
class QPushButton;

// The modal window every conversation with the loggers runs in. It owns the
// job's engine for its whole life: the constructor opens the configured port
// (a port that cannot be opened is reported in a box, and the run then fails
// at once) and pauses the main frame's USB watch, the destructor resumes the
// watch and closes the port. While the run goes on, the engine's Qt timer
// drives it; the window shows the status line, the progress bar from the
// start of the current request to the expected end of the queue, the time
// remaining and Cancel, with the transfer animation playing above them
// while the run goes on. Escape and the close box cancel too; the window then
// waits for the running transaction to end.
//
// The suitcase questions go to the suitcase dialogs when the program shows
// real boxes, and through the message service otherwise (unattended runs,
// tests), so that nothing waits on a window it cannot see.
class CCommsProgressDlg : public QDialog, public CLoggerJobHost
{
    Q_OBJECT

public:
    CCommsProgressDlg(std::unique_ptr<CLoggerJobEngine> engine, QWidget* parent = nullptr);
    ~CCommsProgressDlg() override;

    CLoggerJobEngine& Engine() { return *m_engine; }
    const CLoggerJobEngine& Engine() const { return *m_engine; }

    // Runs the engine's queue in the modal loop; the run's result.
    int RunModal();

    QString GetStatusText() const;
    QString GetTimeRemainingText() const;
    QProgressBar* ProgressBar() const { return m_progress; }
    QPushButton* CancelButton() const { return m_cancel; }
    CTransferAnimationDlg* TransferAnimation() const { return m_animation; }

    static constexpr int kStatusId = 198;
    // Where the transfer animation sits inside the window.
    static constexpr int kAnimationX = 5;
    static constexpr int kAnimationY = 10;

    void OnCancel();
    void reject() override;

    // CLoggerJobHost
    void OnStatusChanged() override;
    void OnProgressChanged() override;
    void OnRunEnded(int result) override;
    int AskSuitcaseCount(const QString& text) override;
    int AskMoveConnector(const QString& text, bool allowCancel) override;
    int ChooseRecordingSets(const QByteArray& directory, bool withNames, RecordingSetTable& table) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<CLoggerJobEngine> m_engine;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_timeRemaining = nullptr;
    QPushButton* m_cancel = nullptr;
    CTransferAnimationDlg* m_animation = nullptr;
    bool m_running = false;
};
