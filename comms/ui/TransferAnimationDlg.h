#pragma once

#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

// The strip the comms progress window shows while it talks to the loggers:
// the first icon, a parcel of data travelling along a dotted line towards
// the second icon, over and over, and the second icon. It tells the user
// that the link is busy even while the progress bar waits for a long
// transaction.
class CTransferAnimationDlg : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFirstIconId = 1165;
    static constexpr int kSecondIconId = 1166;
    static constexpr int kAnimationId = 1164;
    static constexpr int kIconSize = 32;
    // Pictures in one pass of the parcel, and the time each is shown.
    static constexpr int kFrameCount = 16;
    static constexpr int kFrameMilliseconds = 60;

    explicit CTransferAnimationDlg(QWidget* parent = nullptr);
    ~CTransferAnimationDlg() override;

    // Places the strip inside `parent` at (x, y), in the size the strip
    // takes for the parent's font, with the two icons, shows it and starts
    // the animation. False without a parent window to sit in.
    bool Create(int x, int y, const QIcon& firstIcon, const QIcon& secondIcon, QWidget* parent);

    // The strip's size for a font: 188 by 21 dialog units.
    static QSize StripSize(const QFont& font);

    // The picture of the animation's frame (0 .. kFrameCount - 1) at a size.
    static QPixmap PaintFrame(int frame, const QSize& size);

    int GetFrame() const { return m_frame; }
    bool IsPlaying() const { return m_timer.isActive(); }
    QLabel* GetAnimation() const { return m_animation; }

protected:
    // The animation plays only while the strip can be seen.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void NextFrame();
    void ShowFrame();

    QLabel* m_firstIcon = nullptr;
    QLabel* m_animation = nullptr;
    QLabel* m_secondIcon = nullptr;
    QTimer m_timer;
    int m_frame = 0;
};
