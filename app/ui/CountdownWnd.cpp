/*
 * Rebuilds the recording list once a second and paints the time left until its first entry. The
 * timer calls Refresh, which hands the open document's loggers to the inherited list, builds it
 * and requests a repaint; Text, IsGreyed and paintEvent then read that list without building it
 * again. The band has three looks: small greyed text with no entries, small red text once the
 * first start time is reached, and a large black countdown before that.
 */
#include "app/ui/CountdownWnd.h"

#include "app/CountdownText.h"
#include "app/ui/AppWords.h"
#include "app/ui/BellvaneApp.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

namespace {

QFont ArialOfHeight(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}

CCountdownWnd::CCountdownWnd(QWidget* parent)
    : QWidget(parent), m_largeFont(ArialOfHeight(24)), m_smallFont(ArialOfHeight(14))
{
    setObjectName(QStringLiteral("CCountdownWnd"));
    setFixedSize(kWidth, kHeight);
    m_timer.start(kTimerPeriod, this);
    // The first list is built at once; otherwise the band would have nothing to count down to
    // until the first tick a second later.
    Refresh();
}

qint64 CCountdownWnd::Now() const
{
    return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
}

void CCountdownWnd::Refresh()
{
    CBellvaneDoc* document = GetCurrentDocument();
    // The map is set before Build, so the list follows a change of the open job at the next tick;
    // without a job it is null.
    SetLoggers(document ? &document->GetLoggerMap() : nullptr);
    Build(false, Now());
    update();
}

QString CCountdownWnd::Text() const
{
    if (GetCount() == 0)
        return AppWord(kWordNoRecording);
    // With a first start time of 1000 and a clock at 940, CountdownText gets 60 seconds; an empty
    // result is replaced by the recording-now word.
    const QString countdown = CountdownText(GetEntries().first().startTime - Now(), GetCount());
    return countdown.isEmpty() ? AppWord(kWordRecordingNow) : countdown;
}

bool CCountdownWnd::IsGreyed() const
{
    return GetCount() == 0;
}

void CCountdownWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const QString text = Text();
    if (IsGreyed()) {
        painter.setFont(m_smallFont);
        painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, text);
        return;
    }
    if (GetEntries().first().startTime <= Now()) {
        // The first recording runs, or was stored a moment ago.
        painter.setFont(m_smallFont);
        painter.setPen(QColor(200, 0, 0));
        painter.drawText(rect(), Qt::AlignCenter, text);
        return;
    }
    painter.setFont(m_largeFont);
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop, text);
}

void CCountdownWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        Refresh();
    else
        QWidget::timerEvent(event);
}

void CCountdownWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The scheduled recordings are the job's to show; without a job the
    // command does nothing.
    if (CBellvaneApp* app = GetBellvaneApp())
        app->GetCommands().execute(kCommandScheduledRecordings);
    QWidget::mouseDoubleClickEvent(event);
}
