#pragma once

#include <QComboBox>

#include <functional>

// A toolbar list beside a chart that tells when its list opens and closes,
// so that the chart can stop drawing while the list lies over it.
//
// A combo box also "closes" its list whenever it is hidden, and it is hidden
// while its toolbar or window is being destroyed. The owner therefore detaches
// the callback in its own destructor, before its members and bases are gone.
class CDrawingPauseCombo : public QComboBox
{
public:
    using DroppedCallback = std::function<void(bool dropped)>;

    CDrawingPauseCombo(DroppedCallback dropped, QWidget* parent);

    // No more reports: the receiver is going.
    void Detach() { m_dropped = nullptr; }

    void showPopup() override;
    void hidePopup() override;

private:
    void Report(bool dropped);

    DroppedCallback m_dropped;
};
