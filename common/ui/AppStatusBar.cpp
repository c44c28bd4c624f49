#include "common/ui/AppStatusBar.h"

#include <QEvent>
#include <QLabel>

CAppStatusBar::CAppStatusBar(QWidget* frame) : QStatusBar(frame)
{
    // Status tips travel up to the window, which would show them here.
    if (frame)
        frame->installEventFilter(this);
    installEventFilter(this);
}

void CAppStatusBar::SetPanes(const QVector<int>& widths)
{
    qDeleteAll(m_panes);
    m_panes.clear();
    for (int width : widths) {
        auto* pane = new QLabel(this);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // A stretching pane takes what room is left, and in a narrow window
        // cuts its text at the end rather than widen the window.
        if (width == 0)
            pane->hide();
        else if (width > 0)
            pane->setFixedWidth(width);
        else
            pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        addPermanentWidget(pane, width < 0 ? 1 : 0);
        m_panes.append(pane);
    }
}

bool CAppStatusBar::SetPaneText(int pane, const QString& text)
{
    if (pane < 0 || pane >= m_panes.size())
        return false;
    m_panes[pane]->setText(text);
    return true;
}

QString CAppStatusBar::GetPaneText(int pane) const
{
    return pane >= 0 && pane < m_panes.size() ? m_panes[pane]->text() : QString();
}

bool CAppStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (m_suppressText && event->type() == QEvent::StatusTip)
        return true;
    return QStatusBar::eventFilter(watched, event);
}
