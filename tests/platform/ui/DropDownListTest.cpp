#include "platform/ui/DropDownList.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Opening and closing the list is reported once each; hiding the control is
// not, whether the list never opened or has closed since.
TEST(DropDownList, ReportsOnlyAListThatOpenedClosing)
{
    std::vector<bool> reports;
    QWidget window;
    auto* list = new tw::ui::DropDownList([&reports](bool open) { reports.push_back(open); }, &window);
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

}
