#include "correlation/ui/CorrelationProgressDlg.h"

#include "common/WordTable.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCrossCorrelatingText = 177;
constexpr int kCancelText = 448;
constexpr int kCancellingText = 426;

QString Word(int number)
{
    const CWordTable* words = GetWordTable();
    return words ? words->GetDisplayString(number) : QString::fromLatin1(CWordTable::kMissingText);
}

}

CCorrelationProgressDlg::CCorrelationProgressDlg(int mode, int overlap, int windowType, int weighting,
                                                 QWidget* parent)
    : CCorrelationProgressDlg(std::make_unique<CCorrelationWorker>(mode, overlap, windowType, weighting, false),
                              parent)
{
}

CCorrelationProgressDlg::CCorrelationProgressDlg(const CCorrelationWorker& worker, QWidget* parent)
    : CCorrelationProgressDlg(std::make_unique<CCorrelationWorker>(worker), parent)
{
}

CCorrelationProgressDlg::CCorrelationProgressDlg(std::unique_ptr<CCorrelationWorker> worker, QWidget* parent)
    : QDialog(parent), m_worker(std::move(worker))
{
    BuildControls();
    ConnectWorker();
}

CCorrelationProgressDlg::~CCorrelationProgressDlg()
{
    // The worker's thread posts to this dialog: it must end first.
    m_worker.reset();
}

void CCorrelationProgressDlg::BuildControls()
{
    setModal(true);
    // 188 x 41 dialog units of the 8-point system font.
    setFixedSize(282, 100);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(false);
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_cancelButton = new QPushButton(this);
    // Enter must not reach the Cancel button.
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &CCorrelationProgressDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_text);
    layout->addWidget(m_cancelButton, 0, Qt::AlignHCenter);
}

// The notices come on the worker's thread; they reach the dialog as queued
// calls, which Qt drops if the dialog is gone by then.
void CCorrelationProgressDlg::ConnectWorker()
{
    m_worker->SetNotifications(
        [this](std::uint64_t runId, int percent) {
            QMetaObject::invokeMethod(this, [this, runId, percent] { OnProgress(runId, percent); },
                                      Qt::QueuedConnection);
        },
        [this](const CorrelationRunEnd& end) {
            const std::uint64_t runId = end.runId;
            const CorrelationRunResult result = end.result;
            QMetaObject::invokeMethod(this, [this, runId, result] { OnRunEnded(runId, result); },
                                      Qt::QueuedConnection);
        });
}

int CCorrelationProgressDlg::RunCorrelation()
{
    const std::uint64_t runId = m_worker->StartWork();
    if (runId == 0)
        return kCorrelationFailed;
    m_currentRun = runId;
    m_text->setText(Word(kCrossCorrelatingText));
    m_cancelButton->setText(Word(kCancelText));
    m_cancelButton->setEnabled(true);
    m_progressBar->setValue(0);
    const int outcome = exec();
    m_currentRun = 0;
    if (outcome == kCorrelationDone || outcome == kCorrelationCancelled)
        return outcome;
    return kCorrelationFailed;
}

void CCorrelationProgressDlg::reject()
{
    if (m_currentRun == 0)
        return;
    m_text->setText(Word(kCancellingText));
    m_text->repaint();
    m_worker->Cancel();
}

void CCorrelationProgressDlg::OnProgress(std::uint64_t runId, int percent)
{
    if (runId == m_currentRun)
        m_progressBar->setValue(percent);
}

// Only the end of the run this dialog is showing ends it: the end of an
// earlier, cancelled run may still be on its way.
void CCorrelationProgressDlg::OnRunEnded(std::uint64_t runId, CorrelationRunResult result)
{
    if (runId == m_currentRun)
        done(result);
}
