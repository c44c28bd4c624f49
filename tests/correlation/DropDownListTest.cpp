#include "correlation/ui/LoggerToolBar.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A toolbar being destroyed hides its lists: that is no list closing, and its
// window, which may be half destroyed itself, must not hear of it.
TEST(DropDownList, AToolBarBeingDestroyedReportsNothing)
{
    auto window = std::make_unique<QWidget>();
    auto* toolBar = new CLoggerToolBar(CLoggerToolBar::CommandIds{1, 2, 3, 4, 5, 6, 7, 8}, window.get());
    int reports = 0;
    QObject listener;
    QObject::connect(toolBar, &CLoggerToolBar::listPopup, &listener, [&reports] { ++reports; });
    window->show();
    window.reset();
    EXPECT_EQ(reports, 0);
}

}
