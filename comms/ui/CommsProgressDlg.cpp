/*
 * Shows the progress of a logger job and carries the engine's questions to the user. The window
 * starts and cancels the engine; the engine calls back through the host methods, and the status
 * and progress callbacks then fetch the current values from it. Nothing is transferred until
 * RunModal enters its loop, and OnRunEnded leaves that loop with the run's result. Cancel, Escape
 * and the close box only ask the engine to cancel and leave the window open until that callback.
 */
#include "comms/ui/CommsProgressDlg.h"

#include "comms/ui/DownloadRecordingSetsDlg.h"
#include "comms/ui/QuestionLayout.h"
#include "comms/ui/SuitcaseConnection1Dialog.h"
#include "comms/ui/SuitcaseConnection2Dialog.h"
#include "comms/ui/TransferAnimationDlg.h"
#include "document/ModelServices.h"
#include "platform/sound/DeviceWatchHooks.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/QtMessageService.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kWordCommsError = 229;
constexpr int kWordPortFailed = 381;
constexpr int kWordCancel = 448;
constexpr int kWordSuitcasesTitle = 651;
constexpr int kWordMoveTitle = 652;
constexpr int kIconSize = CTransferAnimationDlg::kIconSize;
// Room between the animation strip and the status line below it.
constexpr int kAnimationGap = 6;

// An icon drawn in outline pen by `draw`.
template <typename Draw>
QIcon PaintIcon(Draw draw)
{
    // The shapes passed in use fixed coordinates up to 29.5 and do not scale with kIconSize, so a
    // smaller icon size would cut them off.
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(30, 40, 60), 1.2));
    draw(painter);
    return QIcon(pixmap);
}

// The two ends of every conversation: a logger (a cylinder with its
// hydrophone tip) and the computer.
QIcon LoggerIcon()
{
    return PaintIcon([](QPainter& painter) {
        painter.setBrush(QColor(30, 110, 190));
        painter.drawRoundedRect(QRectF(10.5, 3.5, 11, 21), 3, 3);
        painter.setBrush(QColor(230, 150, 30));
        painter.drawRect(QRectF(10.5, 9.5, 11, 3));
        painter.setBrush(QColor(90, 90, 90));
        painter.drawRoundedRect(QRectF(13.5, 24.5, 5, 5), 1.5, 1.5);
    });
}

QIcon ComputerIcon()
{
    return PaintIcon([](QPainter& painter) {
        painter.setBrush(QColor(200, 200, 205));
        painter.drawRoundedRect(QRectF(2.5, 4.5, 27, 19), 2, 2);
        painter.setBrush(QColor(70, 130, 200));
        painter.drawRect(QRectF(5.5, 7.5, 21, 13));
        painter.setBrush(QColor(200, 200, 205));
        painter.drawRect(QRectF(13.5, 23.5, 5, 3));
        painter.drawRoundedRect(QRectF(8.5, 26.5, 15, 3), 1, 1);
    });
}

// Real boxes are up to the user; the other services answer for the user.
bool showsWindows()
{
    // The type of the installed service decides: only a QtMessageService, or a class derived from
    // it, counts as showing real windows.
    return dynamic_cast<tw::ui::QtMessageService*>(&tw::ui::messageService()) != nullptr;
}

}

CCommsProgressDlg::CCommsProgressDlg(std::unique_ptr<CLoggerJobEngine> engine, QWidget* parent)
    : QDialog(parent)
    , m_engine(std::move(engine))
{
    setWindowTitle(CLoggerJobEngine::ProductName());
    m_status = new QLabel(this);
    m_status->setObjectName(QString::number(kStatusId));
    m_status->setWordWrap(true);
    m_status->setMinimumSize(360, 40);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_timeRemaining = new QLabel(this);
    m_cancel = new QPushButton(DialogWord(kWordCancel), this);
    connect(m_cancel, &QPushButton::clicked, this, &CCommsProgressDlg::OnCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_timeRemaining, 1);
    buttons->addWidget(m_cancel);
    m_animation = new CTransferAnimationDlg(this);
    auto* layout = new QVBoxLayout(this);
    // The animation strip is placed by position above the status line.
    QMargins margins = layout->contentsMargins();
    // The layout knows nothing of the animation, so the top margin keeps its place free: for a
    // strip 40 pixels high it is 10 + 40 + 6 = 56.
    margins.setTop(kAnimationY + CTransferAnimationDlg::StripSize(font()).height() + kAnimationGap);
    layout->setContentsMargins(margins);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);

    // The engine reaches the window through this pointer, so it is set only after the widgets that
    // the callbacks write to exist.
    m_engine->SetHost(this);
    // A failure is reported but does not stop construction, so the caller still gets a complete
    // window. The box belongs to `parent`, as this window is not on screen yet.
    if (!m_engine->OpenConfiguredPort()) {
        tw::ui::messageService().showMessage(CLoggerJobEngine::Caption(kWordCommsError), DialogWord(kWordPortFailed),
                                             tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning, parent);
    }
    // Polling the ports would collide with the open port.
    tw::sound::SuspendDeviceWatch(this);
}

CCommsProgressDlg::~CCommsProgressDlg()
{
    // Undoes the suspension made in the constructor, with the same object as its key. The host is
    // cleared next because m_engine is destroyed only after this body, when it must no longer call
    // into the window.
    tw::sound::ResumeDeviceWatch(this);
    m_engine->SetHost(nullptr);
}

int CCommsProgressDlg::RunModal()
{
    // Must be true before the loop starts, since OnRunEnded closes the window only while it is
    // set.
    m_running = true;
    m_animation->Create(kAnimationX, kAnimationY, LoggerIcon(), ComputerIcon(), this);
    // The first request starts once the loop runs, so that a request that
    // ends at once can close the window.
    QTimer::singleShot(0, this, [this] { m_engine->StartRun(); });
    const int result = exec();
    m_running = false;
    return result;
}

QString CCommsProgressDlg::GetStatusText() const
{
    return m_status->text();
}

QString CCommsProgressDlg::GetTimeRemainingText() const
{
    return m_timeRemaining->text();
}

void CCommsProgressDlg::OnCancel()
{
    // This only passes the wish on; the window stays until the engine reports the end of the run.
    m_engine->Cancel();
}

void CCommsProgressDlg::reject()
{
    // The base class's reject() is left out on purpose of the order: it would close the window on
    // Escape while the run is still going on.
    OnCancel();
}

void CCommsProgressDlg::closeEvent(QCloseEvent* event)
{
    // An ignored close event keeps the window open; the cancelled run closes it later.
    event->ignore();
    OnCancel();
}

void CCommsProgressDlg::OnStatusChanged()
{
    m_status->setText(m_engine->GetStatusText());
}

void CCommsProgressDlg::OnProgressChanged()
{
    // At least 1, because QProgressBar shows a busy indicator for a range of 0 to 0. The bar
    // counts in int, so a larger maximum is capped at INT_MAX.
    const qint64 range = std::max<qint64>(m_engine->GetProgressRange(), 1);
    m_progress->setRange(0, int(std::min<qint64>(range, INT_MAX)));
    // The position is held inside the range: 1200 of 1000 is shown as 1000, a negative one as 0.
    m_progress->setValue(int(std::clamp<qint64>(m_engine->GetProgressPosition(), 0, range)));
    m_timeRemaining->setText(m_engine->GetTimeRemainingText());
}

void CCommsProgressDlg::OnRunEnded(int result)
{
    // Outside RunModal there is no loop to end. Inside it, `result` becomes the return value of
    // exec() and so of RunModal.
    if (m_running)
        done(result);
}

int CCommsProgressDlg::AskSuitcaseCount(const QString& text)
{
    if (!showsWindows()) {
        return tw::ui::messageService().showMessage(DialogWord(kWordSuitcasesTitle), text,
                                                    tw::ui::MessageButtons::YesNoCancel,
                                                    tw::ui::MessageIcon::Question, this);
    }
    CSuitcaseConnection1Dialog dialog(text, this);
    // The return value of exec() is not used; the answer is read from the dialog while it still
    // exists.
    dialog.exec();
    return dialog.GetResult();
}

int CCommsProgressDlg::AskMoveConnector(const QString& text, bool allowCancel)
{
    if (!showsWindows()) {
        // Without allowCancel the box offers OK alone, so the caller gets no way to stop at this
        // step.
        return tw::ui::messageService().showMessage(
            DialogWord(kWordMoveTitle), text, allowCancel ? tw::ui::MessageButtons::OkCancel : tw::ui::MessageButtons::Ok,
            tw::ui::MessageIcon::Information, this);
    }
    CSuitcaseConnection2Dialog dialog(text, allowCancel, this);
    dialog.exec();
    return dialog.GetResult();
}

int CCommsProgressDlg::ChooseRecordingSets(const QByteArray& directory, bool withNames, RecordingSetTable& table)
{
    // Unlike the two questions above, this one opens its dialog whichever message service is
    // installed.
    CDownloadRecordingSetsDlg dialog(directory, withNames, table, this);
    return dialog.DoModal();
}
