#pragma once

#include <QLabel>

namespace tw::ui {

// A one-line label for a pane whose width the window gives it (a status bar
// pane): a text wider than the pane ends in "…" instead of being cut at the
// pane's edge, and the whole text shows where the mouse rests on it.
//
//     auto* pane = new ElidedLabel(statusBar);
//     pane->SetFullText(text);
//
// The label asks for no width of its own, so that a long text never widens
// the window.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void SetFullText(const QString& text);
    QString FullText() const { return m_fullText; }
    // The width that shows the whole text.
    int WholeTextWidth() const;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The width the text is drawn in.
    int TextRoom() const;
    // The shown text to what of the whole fits the current width.
    void Elide();

    QString m_fullText;
};

}
