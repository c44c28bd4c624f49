#pragma once

#include <QList>

#include <functional>

class CBellvaneDoc;
class QPainter;
class QRect;
class QWidget;
namespace tw::docview {
class Frame;
class View;
}

// What the correlation windows ask of the application shell. The shell sets
// the hooks at start-up; a hook left empty does nothing (tests, or a shell
// that has no such service).
struct CorrelationWindowServices
{
    // The main frame hides its bars and greys its menus during print preview.
    std::function<void()> enterPreviewLayout;
    std::function<void()> leavePreviewLayout;
    // The correlation view that last got the focus (the note pad pastes its pair).
    std::function<void(tw::docview::View*)> setCurrentCorrelationView;
    // A correlation frame is being destroyed: its owner forgets it and
    // refreshes the menu bar.
    std::function<void(tw::docview::Frame*)> correlationFrameClosed;
    // A window of the job opened: the Window menu lists it.
    std::function<void()> refreshMainMenu;
    // Draws the pipe layout of a path (pipe indices) fitted into an area of
    // a printed page; the layout editor, which sits above the correlation
    // windows, provides it.
    std::function<void(QPainter&, const QRect& area, CBellvaneDoc&, const QList<qint16>& path)> drawPathLayout;
    // More than one path joins the pair's loggers: the warning with its
    // box that switches it off.
    std::function<void(QWidget* parent)> showMultiplePathWarning;
};

// The program's hooks; empty ones until the shell sets them.
CorrelationWindowServices& correlationWindowServices();
