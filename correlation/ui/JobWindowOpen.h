#pragma once

#include <QMdiArea>
#include <QSize>
#include <QString>

// The opening of a job's secondary window (noise energy, pair correlation):
// titled, put in the area (a top-level window without one), sized, and
// shown, one cascade step below the last, once its view is made. A window whose view could not be made is
// deleted, taking the view with it, and null is returned.
template <class JobWindow>
JobWindow* ShowNewJobWindow(JobWindow* window, const QString& title, QMdiArea* area, const QSize& size)
{
    window->SetFrameTitle(title);
    if (area)
        area->addSubWindow(window);
    window->resize(size);
    if (!window->Create()) {
        delete window;
        return nullptr;
    }
    window->PlaceCascaded();
    window->show();
    return window;
}
