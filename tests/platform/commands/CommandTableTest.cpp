/*
 * Checks how a command id finds the target that handles it and how the shared actions follow that
 * answer. NamedTarget objects write their names into one log, so a test can see who ran a command;
 * Chain lines five of them up behind a router. The route goes from view to document, child frame,
 * main frame and application, and the first target with a handler wins. Later tests put the
 * command table's actions on top of such a router, and take the active targets from a real MDI
 * area.
 */
#include "platform/commands/CommandTable.h"
#include "platform/commands/MdiCommandTargets.h"
#include "platform/docview/Document.h"
#include "platform/docview/Frame.h"
#include "platform/docview/View.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace tw::commands;

namespace {

// A target that handles the ids it is given and notes in the shared log
// which target ran a command.
class NamedTarget : public CommandTarget
{
public:
    // The log is kept by reference and has to outlive the target.
    NamedTarget(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}

    // Registers a handler that holds this object's address, so the target must stay where it is
    // afterwards.
    void handle(int id)
    {
        onCommand(id, [this] { m_log.push_back(m_name); });
    }
    using CommandTarget::onCommandRange;
    using CommandTarget::onUpdateCommand;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// Five targets sharing one log. The targets and the wired router refer back into this object, so
// it must not be copied or moved once in use.
struct Chain
{
    std::vector<std::string> log;
    NamedTarget view{"view", log};
    NamedTarget document{"document", log};
    NamedTarget childFrame{"child frame", log};
    NamedTarget mainFrame{"main frame", log};
    NamedTarget application{"application", log};
    bool viewActive = true;

    void wire(CommandRouter& router)
    {
        // The router asks this function for the active targets, and the function reads viewActive
        // at that moment. A test can therefore flip the flag after wiring to make view, document
        // and child frame come or go.
        router.setActiveTargets([this] {
            return viewActive ? ActiveTargets{&view, &document, &childFrame} : ActiveTargets{};
        });
        router.setMainFrame(&mainFrame);
        router.setApplication(&application);
    }
};

}

TEST(CommandRouter, RunsTheFirstTargetAlongViewDocumentFramesApplication)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> handledBy;
        bool viewActive;
        std::string ran; // empty: nobody
    };
    // The rows with several handlers mostly name them against the route's order, so a router that
    // simply took the first one registered would fail.
    const std::vector<Row> rows = {
        {"view before everyone", {"application", "main frame", "document", "view"}, true, "view"},
        {"document before its frames", {"application", "child frame", "document"}, true, "document"},
        {"child frame before main frame", {"main frame", "child frame"}, true, "child frame"},
        {"main frame before application", {"application", "main frame"}, true, "main frame"},
        {"application last", {"application"}, true, "application"},
        {"no active view skips view and document", {"view", "document", "application"}, false, "application"},
        {"nobody", {}, true, ""},
    };
    for (const Row& row : rows) {
        // Each row gets a new chain, so neither handlers nor log entries carry over from the row
        // before.
        Chain chain;
        chain.viewActive = row.viewActive;
        std::map<std::string, NamedTarget*> byName = {{"view", &chain.view},
                                                      {"document", &chain.document},
                                                      {"child frame", &chain.childFrame},
                                                      {"main frame", &chain.mainFrame},
                                                      {"application", &chain.application}};
        for (const std::string& name : row.handledBy)
            byName[name]->handle(280);
        CommandRouter router;
        chain.wire(router);

        EXPECT_EQ(router.execute(280), !row.ran.empty()) << row.name;
        EXPECT_EQ(chain.log, row.ran.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.ran})
            << row.name;
        // A command without an update handler counts as enabled as soon as somebody handles it.
        EXPECT_EQ(router.update(280).enabled(), !row.ran.empty()) << row.name;
    }
}

TEST(CommandRouter, UpdateComesFromTheHandlingTargetAndRangesCoverTheirIds)
{
    Chain chain;
    CommandRouter router;
    chain.wire(router);
    chain.document.handle(57603);
    chain.document.onUpdateCommand(57603, [](CommandState& state) { state.enable(false); });
    // The main frame also handles Save, but the document comes first.
    chain.mainFrame.handle(57603);
    // 154 has a single handler, in the main frame, so its state has to come from far down the
    // route.
    chain.mainFrame.handle(154);
    chain.mainFrame.onUpdateCommand(154, [](CommandState& state) { state.setCheck(true); });
    std::vector<int> windows;
    // Both ends belong to the range: 301 and 400 run, 401 finds nobody.
    chain.mainFrame.onCommandRange(301, 400, [&](int id) { windows.push_back(id); });

    // The disabled state comes from the document's update handler; the main frame's willingness to
    // handle the same id does not re-enable it.
    EXPECT_FALSE(router.update(57603).enabled());
    const CommandState help = router.update(154);
    EXPECT_TRUE(help.enabled());
    EXPECT_TRUE(help.checkSet());
    EXPECT_TRUE(help.checked());
    // checkSet tells whether an update handler gave a check state at all, apart from whether it is
    // checked.
    EXPECT_FALSE(router.update(153).checkSet());

    EXPECT_TRUE(router.execute(301));
    EXPECT_TRUE(router.execute(400));
    EXPECT_FALSE(router.execute(401));
    EXPECT_EQ(windows, (std::vector<int>{301, 400}));
    EXPECT_FALSE(router.update(401).enabled());
}

TEST(CommandTable, OneSharedActionPerCommandRoutedAndUpdatedBeforeMenusShow)
{
    Chain chain;
    CommandTable table;
    chain.wire(table.router());
    chain.viewActive = false;

    QAction* save = table.action(57603, "Save");
    // Asking again without a text returns the existing action and leaves its text alone.
    EXPECT_EQ(table.action(57603), save);
    EXPECT_EQ(save->text(), "Save");
    EXPECT_EQ(save->data().toInt(), 57603);
    EXPECT_FALSE(save->isEnabled()) << "nobody handles Save yet";

    QMenu fileMenu;
    // The second menu is not watched, but it holds the same action and so shows the same state.
    QMenu toolbarStandIn;
    fileMenu.addAction(save);
    toolbarStandIn.addAction(save);
    table.watchMenu(&fileMenu);

    chain.document.handle(57603);
    chain.viewActive = true;
    // Neither the new handler nor the active view changes the action by itself; it keeps its old
    // state until an update pass runs.
    EXPECT_FALSE(save->isEnabled());
    emit fileMenu.aboutToShow();
    EXPECT_TRUE(save->isEnabled()) << "the update pass runs before the menu shows";

    std::vector<int> executed;
    QObject::connect(&table, &CommandTable::commandExecuted, [&](int id) { executed.push_back(id); });
    // A disabled QAction ignores trigger(), so the command could not run before the update above.
    save->trigger();
    EXPECT_EQ(chain.log, std::vector<std::string>{"document"});
    EXPECT_EQ(executed, std::vector<int>{57603});

    chain.viewActive = false;
    table.updateAll();
    EXPECT_FALSE(save->isEnabled()) << "the document left with its view";
}

namespace {

// This class and the two after it are a docview object and a command target at once, as the lookup
// in the MDI area needs both sides.
class TargetDocument : public tw::docview::Document, public NamedTarget
{
public:
    explicit TargetDocument(std::vector<std::string>& log) : NamedTarget("document", log) {}
};
class TargetView : public tw::docview::View, public NamedTarget
{
public:
    explicit TargetView(std::vector<std::string>& log) : NamedTarget("view", log) {}
};
class TargetFrame : public tw::docview::Frame, public NamedTarget
{
public:
    explicit TargetFrame(std::vector<std::string>& log) : NamedTarget("child frame", log) {}
};

}

TEST(MdiCommandTargets, TheCurrentChildWindowGivesViewDocumentAndFrame)
{
    // The order of these locals matters at the end: the router goes before the area its function
    // refers to, and the log outlives the targets.
    std::vector<std::string> log;
    QMdiArea area;
    CommandRouter router;
    router.setActiveTargets([&area] { return activeTargetsOf(area); });
    // No main frame or application is set here, so without a child window nothing is left on the
    // route.
    EXPECT_TRUE(router.route().empty()) << "no child window";

    TargetDocument document(log);
    auto* view = new TargetView(log);
    auto* frame = new TargetFrame(log);
    frame->SetView(view);
    document.AddView(view);
    area.addSubWindow(frame);
    // The frame is itself an MDI child window, so it can be made active directly. The area takes
    // it over and deletes it later.
    area.setActiveSubWindow(frame);
    area.show();

    // The casts pick the command side of each object, whose address can differ from that of the
    // whole object.
    const std::vector<CommandTarget*> expected = {static_cast<NamedTarget*>(view),
                                                  static_cast<NamedTarget*>(&document),
                                                  static_cast<NamedTarget*>(frame)};
    EXPECT_EQ(router.route(), expected);
    frame->handle(57602);
    document.handle(57602);
    EXPECT_TRUE(router.execute(57602));
    EXPECT_EQ(log, std::vector<std::string>{"document"});
    // The document is destroyed before the area that still holds the frame, so the view is taken
    // off it first.
    document.RemoveView(view);
}
