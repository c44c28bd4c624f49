#include "correlation/ui/DropDownList.h"
#include "correlation/ui/LoggerToolBar.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Opening and closing the list is reported once each; hiding the control is
// not, whether the list never opened or has closed since.
TEST(DropDownList, ReportsOnlyAListThatOpenedClosing)
{
    std::vector<bool> reports;
    QWidget window;
    auto* list = new CDropDownList([&reports](bool open) { reports.push_back(open); }, &window);
    list->addItems({QStringLiteral("one"), QStringLiteral("two")});
    window.show();
    window.hide();
    EXPECT_TRUE(reports.empty());

    window.show();
    list->showPopup();
    list->hidePopup();
    list->hidePopup();
    window.hide();
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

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
