/*
 * Runs DataExchange in both directions over real widgets, and WindowTimers through timer events
 * sent by hand. A DataExchange built with true reads controls into variables; one built with false
 * fills controls from them. Its calls return whether the pass may go on, so a value's conversion
 * and its limit check chain with &&, and the first refusal marks the whole pass as failed.
 * Scripted messages stand in for the user, so the texts of refusals can be compared.
 */
#include "platform/ui/DataExchange.h"
#include "platform/ui/WindowTimers.h"

#include "fixtures/ScriptedMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimerEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace tw::ui;

namespace {

// Runs one save pass over a single edit; returns the text of the box it
// showed, or nothing when the value was accepted.
std::optional<QString> saveOnce(const QString& typed, const std::function<bool(DataExchange&, QLineEdit*)>& exchange)
{
    QLineEdit edit;
    edit.setText(typed);
    // Set up before the exchange runs, because a refusal shows its box during the call.
    ScriptedMessageService script;
    DataExchange dx(true, "Tidewhirl");
    const bool accepted = exchange(dx, &edit);
    EXPECT_EQ(accepted, !dx.failed());
    if (script.shown().isEmpty())
        return std::nullopt;
    EXPECT_EQ(script.shown().first().caption, "Tidewhirl");
    EXPECT_EQ(script.shown().first().icon, MessageIcon::Warning);
    return script.shown().first().text;
}

}

TEST(DataExchange, RefusesBadInputWithTheStandardTexts)
{
    int gridUnits = 10;
    short shortValue = 0;
    unsigned count = 0;
    unsigned char level = 0;
    double velocity = 0.0;
    float width = 0.0f;
    QString name;
    // The range check runs only after the text was converted: "abc" stops at the first call, while
    // "1001" is stored in gridUnits and then refused by minMaxInt.
    auto gridEdit = [&](DataExchange& dx, QLineEdit* edit) {
        return dx.text(edit, gridUnits) && dx.minMaxInt(gridUnits, 0, 1000);
    };
    // The limits are floats, yet the box must show them as 0.005 and 2.5, without the stray digits
    // 0.005f gains when widened to double.
    auto widthEdit = [&](DataExchange& dx, QLineEdit* edit) {
        return dx.text(edit, width) && dx.minMaxFloat(width, 0.005f, 2.5f);
    };
    struct Row
    {
        const char* typed;
        std::function<bool(DataExchange&, QLineEdit*)> exchange;
        std::optional<QString> box;
    };
    // The rows share the variables above, so their order matters to the checks after the loop.
    // Without an explicit range, the variable's type sets the limit: 40000 does not fit a short,
    // nor 300 an unsigned char.
    const std::vector<Row> rows = {
        {" 42 ", gridEdit, std::nullopt},
        {"-0", gridEdit, std::nullopt},
        {"abc", gridEdit, QString("Please enter an integer.")},
        {"12x", gridEdit, QString("Please enter an integer.")},
        {"", gridEdit, QString("Please enter an integer.")},
        {"1001", gridEdit, QString("Please enter an integer between 0 and 1000.")},
        {"-1", gridEdit, QString("Please enter an integer between 0 and 1000.")},
        {"40000", [&](DataExchange& dx, QLineEdit* e) { return dx.text(e, shortValue); },
         QString("Please enter an integer between -32768 and 32767.")},
        {"-3", [&](DataExchange& dx, QLineEdit* e) { return dx.text(e, count); },
         QString("Please enter a positive integer.")},
        {"300", [&](DataExchange& dx, QLineEdit* e) { return dx.text(e, level); },
         QString("Please enter an integer between 0 and 255.")},
        {"1250.5", [&](DataExchange& dx, QLineEdit* e) { return dx.text(e, velocity); }, std::nullopt},
        {"fast", [&](DataExchange& dx, QLineEdit* e) { return dx.text(e, velocity); },
         QString("Please enter a number.")},
        {"3", widthEdit, QString("Please enter a number between 0.005 and 2.5.")},
        {"0.01", widthEdit, std::nullopt},
        {"ABCDEFGHI", [&](DataExchange& dx, QLineEdit* e) { return dx.text(e, name) && dx.maxChars(name, 8); },
         QString("Please enter no more than 8 characters.")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(saveOnce(row.typed, row.exchange), row.box) << row.typed;
    // Set by the "1250.5" row; the refused "fast" row that follows must leave it alone.
    EXPECT_DOUBLE_EQ(velocity, 1250.5);
    EXPECT_FLOAT_EQ(width, 0.01f);
}

TEST(DataExchange, FirstFailureStopsThePassAndFocusesItsControl)
{
    QWidget dialog;
    auto* first = new QLineEdit("12", &dialog);
    auto* second = new QLineEdit("many", &dialog);
    auto* third = new QLineEdit("7", &dialog);
    dialog.show();
    int a = 0;
    int b = 0;
    int c = 0;

    tw::test::ScriptedMessages script;
    script.expectMessage("Please enter an integer.");
    DataExchange dx(true);
    EXPECT_TRUE(dx.text(first, a));
    EXPECT_FALSE(dx.text(second, b));
    // "7" would convert, but the failure of the second edit has already ended the pass, so c keeps
    // its 0.
    EXPECT_FALSE(dx.text(third, c)) << "nothing after the failure is exchanged";
    EXPECT_EQ(a, 12);
    EXPECT_EQ(c, 0);
    EXPECT_TRUE(dx.failed());
    // Asks the dialog for its focus widget, which does not depend on the window being active, as
    // hasFocus() would.
    EXPECT_EQ(dialog.focusWidget(), second);
    // The refused text is selected whole, so typing replaces it.
    EXPECT_EQ(second->selectedText(), "many");
}

TEST(DataExchange, LoadingFillsControlsAndSavingReadsThemBack)
{
    QLineEdit realEdit;
    QLineEdit limitedEdit;
    QCheckBox box;
    QRadioButton line("Line");
    QRadioButton star("Star");
    float peakWidth = 0.01f;
    double velocity = 1250.0;
    QString name = "North";
    int warnings = 1;
    int shape = 1;

    DataExchange load(false);
    EXPECT_TRUE(load.text(&realEdit, peakWidth));
    // maxChars is not given the edit, so it has to follow the text call for the control it limits.
    // When loading, it sets that edit's maximum length.
    EXPECT_TRUE(load.text(&limitedEdit, name) && load.maxChars(name, 8));
    EXPECT_TRUE(load.check(&box, warnings));
    // The variable holds the position in the list: 1 checks star, the second button.
    EXPECT_TRUE(load.radio({&line, &star}, shape));
    EXPECT_EQ(realEdit.text(), "0.01");
    EXPECT_EQ(limitedEdit.maxLength(), 8);
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(star.isChecked());
    EXPECT_FALSE(line.isChecked());

    realEdit.setText("1480.25");
    box.setChecked(false);
    line.setChecked(true);
    // Radio buttons without a parent do not exclude each other, so star has to be unchecked by
    // hand.
    star.setChecked(false);
    DataExchange save(true);
    EXPECT_TRUE(save.text(&realEdit, velocity));
    EXPECT_TRUE(save.check(&box, warnings));
    EXPECT_TRUE(save.radio({&line, &star}, shape));
    EXPECT_DOUBLE_EQ(velocity, 1480.25);
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(shape, 0);
}

TEST(WindowTimers, NumberedTimersTickAndRestart)
{
    WindowTimers timers;
    std::vector<int> ticks;
    QObject::connect(&timers, &WindowTimers::tick, [&](int number) { ticks.push_back(number); });

    ASSERT_TRUE(timers.setTimer(170, 1000));
    ASSERT_TRUE(timers.setTimer(2, 1000));
    ASSERT_TRUE(timers.setTimer(170, 500));
    EXPECT_EQ(timers.period(170), 500) << "setting a running number restarts it with the new period";

    // The events carry Qt's timer ids, so the ticks arrive without waiting for the periods. The
    // ids are read after the restart of 170, which may have changed its id.
    QTimerEvent tick170(timers.qtTimerId(170));
    QTimerEvent tick2(timers.qtTimerId(2));
    QCoreApplication::sendEvent(&timers, &tick170);
    QCoreApplication::sendEvent(&timers, &tick2);
    // The signal reports the caller's numbers, not Qt's ids.
    EXPECT_EQ(ticks, (std::vector<int>{170, 2}));

    timers.killTimer(2);
    EXPECT_FALSE(timers.isActive(2));
    // A stopped number has 0 as its Qt id.
    EXPECT_EQ(timers.qtTimerId(2), 0);
}
