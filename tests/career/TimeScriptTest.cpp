// The count-down as the gameplay scene shows it.
#include "CareerFixture.h"
#include "engine/anim/Animation.h"

using namespace career_test;

namespace {
// Each test sets the timer's fields by hand and then reads the text on screen, so what is checked
// is the value and how it is drawn together.
class CountDown : public CareerTest {
  protected:
    std::string shownTime() { return textOf("GameplayCanvas/gp_3/Readouts/TextTimer"); }
};
} // namespace

TEST_F(CountDown, ArmedTimeShowsAsAPlainNumberUntilReleasedThenMinutesAndSeconds) {
    play(3);
    timer()->TimerVal = 120.0f; // as a level allotted 120 seconds arms it
    ASSERT_TRUE(timer()->mm_ss);
    frame();
    EXPECT_EQ(shownTime(), "120");
    wait(10.0);
    EXPECT_EQ(shownTime(), "120") << "stopped: neither counting nor redrawing";
    EXPECT_FLOAT_EQ(timer()->TimerVal, 120.0f);
    timer()->Stop = false;
    // The second is taken off before the text is drawn, so 120 first shows as 119 seconds, 01:59,
    // and 02:00 is never seen.
    syncTick();
    EXPECT_EQ(shownTime(), "01:59");
    wait(1.0);
    EXPECT_EQ(shownTime(), "01:58");
}

TEST_F(CountDown, FormatsMinutesAndSecondsWithTwoDigits) {
    struct Case {
        float before;
        const char* shown;
    };
    // Each row allows for the second the tick takes: 126 becomes 125, which is 2 * 60 + 5, so
    // 02:05; 60 becomes 59 and drops to no minutes.
    const Case cases[] = {{126, "02:05"}, {61, "01:00"}, {60, "00:59"}, {10, "00:09"}, {601, "10:00"}};
    play(3);
    frame();
    timer()->Stop = false;
    for (const Case& c : cases) {
        timer()->TimerVal = c.before;
        timer()->tickOnce();
        EXPECT_EQ(shownTime(), c.shown) << c.before;
    }
    // Without mm_ss the running timer draws the bare number, and a fraction is kept: 10.5 less one
    // gives 9.5.
    timer()->mm_ss = false;
    timer()->TimerVal = 46;
    timer()->tickOnce();
    EXPECT_EQ(shownTime(), "45");
    timer()->TimerVal = 10.5f;
    timer()->tickOnce();
    EXPECT_EQ(shownTime(), "9.5");
}

TEST_F(CountDown, TurnsRedAndStartsItsAnimationBelowThirtySeconds) {
    play(3);
    frame();
    engine::GameObject* display = find("GameplayCanvas/gp_3/Readouts/TextTimer");
    auto* anim = display->getComponent<engine::Animation>();
    auto* text = display->getComponent<engine::Text>();
    ASSERT_FALSE(anim->enabled());
    timer()->Stop = false;
    // The first tick lands exactly on 30 and the second on 29, one on each side of the limit.
    timer()->TimerVal = 31;
    timer()->tickOnce();
    EXPECT_FALSE(anim->enabled()) << "30 is not below 30";
    EXPECT_NE(text->color, (engine::Color{1, 0, 0, 1}));
    timer()->tickOnce();
    EXPECT_EQ(shownTime(), "00:29");
    EXPECT_TRUE(anim->enabled());
    EXPECT_EQ(text->color, (engine::Color{1, 0, 0, 1}));
    timer()->Stop = true; // stays red while stopped
    timer()->tickOnce();
    EXPECT_EQ(text->color, (engine::Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(timer()->TimerVal, 29.0f);
}

TEST_F(CountDown, AStoppedTimerLosesNoSecondsAndANotArmedOneNeverFails) {
    play(12); // a bus level: the timer is not armed
    EXPECT_FALSE(timer()->initalized);
    timer()->TimerVal = 1.0f;
    timer()->Stop = false;
    // Three ticks take 1 down to about -2, past the zero where an armed timer would fail the
    // level.
    wait(3.1);
    EXPECT_LT(timer()->TimerVal, 0.0f);
    EXPECT_FALSE(gsh()->level_fail->activeSelf()) << "only an armed timer fails the level";
}
