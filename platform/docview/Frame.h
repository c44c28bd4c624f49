#pragma once

#include <QMdiSubWindow>
#include <QPointer>

namespace tw::docview {

class Document;
class View;

// The child window around a view. Closing the last frame of a document asks
// the document first (save changes?) and then closes the document. A frame
// is sized to its place and its view scrolls by itself (see
// tw::ui::WindowPlacement::setScrollsItself).
class Frame : public QMdiSubWindow
{
    Q_OBJECT

public:
    explicit Frame(QWidget* parent = nullptr);

    void SetView(View* view);
    View* GetActiveView() const { return m_view; }
    Document* GetActiveDocument() const;

    // The frame shows the document's title until it is given one of its own.
    void SetFrameTitle(const QString& title);

    // Moves the frame to the next free step of a cascade over the frames
    // already shown in its area, so that a new window hides no other.
    void PlaceCascaded();
    void OnDocumentTitleChanged(const QString& title);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<View> m_view;
    bool m_ownTitle = false;
};

}
