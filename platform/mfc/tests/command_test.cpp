/*
 * Tests the command router. A command goes to the first target in the chain that registered a
 * handler for its id. The chain is asked again on each route, and update queries walk the same
 * chain in the same order.
 */
#include "platform/mfc/command.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::mfc {
namespace {

// Appends its name to a shared log when it handles a command, so the log shows which target took
// each id in turn.
class Target : public CCmdTarget {
public:
    Target(std::string name, std::string& log) : name_(std::move(name)), log_(log) {}
    void handle(unsigned id) { OnCommand(id, [this] { log_ += name_; }); }
    void update(unsigned id, bool enable) { OnUpdateCommand(id, [enable](CCmdUI& ui) { ui.Enable(enable); }); }

private:
    std::string name_;
    std::string& log_;
};

TEST(CommandRouting, TheFirstTargetWithAHandlerTakesTheCommand)
{
    std::string log;
    Target view("view", log), frame("frame", log), app("app", log);
    frame.handle(1);
    app.handle(1);
    app.handle(2);
    view.handle(3);
    bool viewActive = true;
    CommandRouter router([&] {
        std::vector<CCmdTarget*> chain;
        if (viewActive)
            chain.push_back(&view);
        chain.push_back(&frame);
        chain.push_back(&app);
        return chain;
    });

    EXPECT_TRUE(router.Route(1));
    EXPECT_TRUE(router.Route(2));
    EXPECT_TRUE(router.Route(3));
    // Id 1 goes to frame because it comes before app, id 2 goes to app, the only target with it,
    // and id 3 goes to view.
    EXPECT_EQ(log, "frameappview");

    viewActive = false;
    EXPECT_FALSE(router.Route(3)) << "without an active view its commands go nowhere";
    EXPECT_FALSE(router.Route(99));
}

TEST(CommandRouting, IdleUpdateAsksTheSameChain)
{
    std::string log;
    Target view("view", log), app("app", log);
    view.update(1, false);
    app.update(1, true);
    app.handle(2);
    CommandRouter router([&] { return std::vector<CCmdTarget*>{&view, &app}; });

    struct Case {
        unsigned id;
        bool enabled;
        const char* why;
    } cases[] = {
        {1, false, "the view's update handler comes first"},
        {2, true, "a command with a handler and no update handler is enabled"},
        {3, false, "a command that nobody handles is disabled"},
    };
    for (const Case& c : cases) {
        const CCmdUI ui = router.Update(c.id);
        // value_or with the opposite of the expected value makes an unset state fail. Each case
        // therefore needs the router to set enabled explicitly, including the disable for an
        // unhandled id.
        EXPECT_EQ(ui.enabled().value_or(!c.enabled), c.enabled) << c.why;
    }
}

}  // namespace
}  // namespace platform::mfc
