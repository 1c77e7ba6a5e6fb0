// The diagnostics overlay's figures: frame times of the last second and what the engine holds.
#include "platform/DiagnosticsOverlay.h"
#include "engine/Engine.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

namespace {

using platform::DiagnosticsOverlay;
using platform::FrameTimes;

TEST(DiagnosticsOverlay, FrameTimesKeepTheLastSecondForMedianAndWorst) {
    struct Case {
        std::vector<std::pair<double, double>> frames; // when, milliseconds
        double median, worst;
        int count;
    };
    // An even count takes the mean of the two middle times: 10, 20, 30 and 40 give 25. In the last
    // row the 250 ms frame at 0.0 is over a second old by 1.3, leaving 15, 16 and 17.
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{{0.0, 16}, {0.016, 18}, {0.033, 40}}, 18, 40, 3},
        {{{0.0, 10}, {0.1, 20}, {0.2, 30}, {0.3, 40}}, 25, 40, 4},
        // A long frame more than a second ago no longer counts.
        {{{0.0, 250}, {0.5, 16}, {1.2, 17}, {1.3, 15}}, 16, 17, 3},
    };
    for (const Case& c : cases) {
        FrameTimes t;
        for (auto [when, ms] : c.frames)
            t.add(when, ms);
        EXPECT_DOUBLE_EQ(t.median(), c.median) << c.count;
        EXPECT_DOUBLE_EQ(t.worst(), c.worst) << c.count;
        EXPECT_EQ(t.count(), c.count);
    }
}

TEST(DiagnosticsOverlay, OffAtStartThenShowsSceneFramesDrawsObjectsBodiesAndRoutines) {
    // The object and body counts checked below cover the whole engine, so anything left by an
    // earlier test would change them.
    engine::Engine::get().reset();
    engine::GameObject* a = engine::GameObject::create("a");
    engine::GameObject::create("b", a)->setActive(false);
    a->addComponent<engine::BoxCollider>();
    a->addComponent<engine::Rigidbody>();
    engine::Engine::get().frame(1.0 / 60.0);

    DiagnosticsOverlay o;
    // Frames are recorded even while the overlay is hidden. This one of 12 ms joins the 20 ms
    // frame after the toggle, which gives the expected median of 16.0 and worst of 20.0.
    o.frameDone(10.0, 12.0, {7, 3456});
    EXPECT_FALSE(o.visible());
    EXPECT_TRUE(o.lines().empty());

    o.toggle();
    o.frameDone(10.02, 20.0, {7, 3456});
    ASSERT_EQ(o.lines().size(), 4u);
    std::string all;
    for (const auto& l : o.lines())
        all += l + "\n";
    EXPECT_NE(all.find("frame 16.0 ms median, 20.0 ms worst"), std::string::npos) << all;
    EXPECT_NE(all.find("draw calls 7, triangles 3456"), std::string::npos) << all;
    EXPECT_NE(all.find("objects 2 (1 active), physics bodies 1, routines 0"), std::string::npos) << all;
    // Searching backwards from position 0 can match at the start only, so this is a prefix check.
    EXPECT_EQ(o.lines()[0].rfind("scene ", 0), 0u) << all;

    // The text holds still for a quarter of a second, so it can be read.
    o.frameDone(10.1, 90.0, {8, 1});
    EXPECT_EQ(o.lines()[2], "draw calls 7, triangles 3456");
    // The text was made at 10.02. The frame at 10.1 came 0.08 s later and left it alone; this one
    // comes 0.28 s later, past the quarter second, so the new figures appear.
    o.frameDone(10.3, 10.0, {8, 1});
    EXPECT_EQ(o.lines()[2], "draw calls 8, triangles 1");

    o.toggle();
    o.frameDone(10.4, 10.0, {8, 1});
    EXPECT_TRUE(o.lines().empty());
    // Removes the objects made here, so later tests in the process start without them.
    engine::Engine::get().reset();
}

} // namespace
