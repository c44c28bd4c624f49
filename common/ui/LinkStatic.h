#pragma once

#include <QColor>
#include <QLabel>
#include <QUrl>
#include <functional>

class QTimer;

// A text that acts as a hyperlink: it opens its address in the desktop's
// browser or mail program, turns red under the mouse and purple once
// visited. The address is never passed to a shell.
class CLinkStatic : public QLabel
{
    Q_OBJECT

public:
    static const QColor kLinkColour;
    static const QColor kVisitedColour;
    static const QColor kHoverColour;
    // How often the link checks that the mouse has left it, in ms.
    static constexpr int kHoverPeriod = 100;

    // Underline: -1 while hovering, 0 never, 1 always.
    enum Underline { UnderlineHover = -1, UnderlineNever = 0, UnderlineAlways = 1 };

    // Opens an address; false when nothing could open it.
    using Opener = std::function<bool(const QUrl&)>;

    explicit CLinkStatic(const QString& text = QString(), QWidget* parent = nullptr);

    // An empty address opens the shown text; an empty text shows the address.
    void SetURL(const QString& url);
    QString GetURL() const { return m_url; }
    void SetUnderline(Underline mode);
    void SetAutoSize(bool adjustToFit);

    bool IsVisited() const { return m_visited; }
    bool IsHovering() const { return m_hovering; }
    // Opens the link as a click does.
    void Open();

    // Replaces the desktop's opener (tests; null: the desktop again).
    static void SetOpener(Opener opener);

    // The text of the box shown when a link could not be opened, for an
    // opening failure's number (the numbers the desktop's openers report).
    static QString ErrorText(int code);
    // The code reported when the desktop cannot open a link: no program is
    // associated with it.
    static constexpr int kNoAssociation = 31;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void checkHover();
    void refreshLook();
    void fitSize();

    QString m_url;
    bool m_hovering = false;
    bool m_visited = false;
    Underline m_underline = UnderlineHover;
    bool m_adjustToFit = true;
    QTimer* m_hoverTimer;
};
