#pragma once

#include <QStatusBar>
#include <QVector>

class QLabel;

// The status bar of every child frame: panes that the frame fills itself.
// While text suppression is on (from construction), the passing texts that
// menus and toolbar buttons offer (status tips) never reach it, so a pane
// shows only what was set with SetPaneText.
class CAppStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit CAppStatusBar(QWidget* frame = nullptr);

    // Makes `count` panes; a width of 0 hides a pane, a negative width lets
    // it stretch.
    void SetPanes(const QVector<int>& widths);
    bool SetPaneText(int pane, const QString& text);
    QString GetPaneText(int pane) const;
    int PaneCount() const { return static_cast<int>(m_panes.size()); }

    void SetSuppressText(bool suppress) { m_suppressText = suppress; }
    bool SuppressesText() const { return m_suppressText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVector<QLabel*> m_panes;
    bool m_suppressText = true;
};
