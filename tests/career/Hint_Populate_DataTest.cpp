// Loading-screen hints.
#include "career/Hint_Populate_Data.h"
#include "CareerFixture.h"
#include "menus/Menus_Script_Handler.h"

#include <set>

using namespace career_test;

namespace {

// Checks which hints a Hint_Populate_Data component writes to the Text beside it, and when they
// change. Most tests build the pair with make and sample the text frame by frame with watch; the
// last one goes through a real level's loading screen instead. Cases that run several times in one
// test reset the engine in between, and make then points text and hints at the new components.
class Hints : public CareerTest {
  protected:
    engine::Text* text = nullptr;
    Hint_Populate_Data* hints = nullptr;
    void make(std::vector<std::string> list) {
        engine::GameObject* g = engine::GameObject::create("Hint");
        text = g->addComponent<engine::Text>();
        hints = g->addComponent<Hint_Populate_Data>();
        // Filled before any frame runs, so the routine never starts on an empty list by accident.
        hints->hint_data = std::move(list);
    }
    /// The hints shown over some seconds, in order, each change once.
    std::vector<std::string> watch(double seconds) {
        std::vector<std::string> seen;
        const double until = engine::Engine::get().time() + seconds;
        while (engine::Engine::get().time() < until) {
            frame();
            // Empty text is skipped, so the time before the first hint adds no entry.
            if (!text->text.empty() && (seen.empty() || seen.back() != text->text))
                seen.push_back(text->text);
        }
        return seen;
    }
};

} // namespace

TEST_F(Hints, WithThreeHintsOnlyTheFirstTwoShowAndTheyAlternate) {
    make({"a", "b", "c"});
    const auto seen = watch(20.0);
    ASSERT_GE(seen.size(), 9u) << "a new hint every 2 seconds";
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i] == "Hint: a" || seen[i] == "Hint: b") << seen[i];
        if (i > 0) {
            EXPECT_NE(seen[i], seen[i - 1]);
        }
    }
}

TEST_F(Hints, ManyHintsNeverShowTheLastAndNeverRepeatBackToBack) {
    // At one hint every 2 seconds, 60 seconds give about 30 draws, enough for all five showable
    // hints to turn up.
    make({"0", "1", "2", "3", "4", "last"});
    const auto seen = watch(60.0);
    std::set<std::string> kinds(seen.begin(), seen.end());
    EXPECT_EQ(kinds.count("Hint: last"), 0u);
    EXPECT_EQ(kinds.size(), 5u);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i], seen[i - 1]);
}

TEST_F(Hints, TheSameSeedShowsTheSameHints) {
    engine::Random::seed(99);
    make({"0", "1", "2", "3", "4", "5"});
    const auto first = watch(20.0);
    engine::Engine::get().reset();
    // Seeded after the reset and right before make, so both runs draw from the same random state.
    engine::Random::seed(99);
    make({"0", "1", "2", "3", "4", "5"});
    EXPECT_EQ(watch(20.0), first);
}

TEST_F(Hints, FewerThanThreeHintsKeepWhatCanBeShownAndStop) {
    struct Case {
        std::vector<std::string> list;
        std::string shown;
    };
    // The last entry is never shown, so two hints leave one to show, while one or none leave the
    // text empty.
    const Case cases[] = {{{"first", "second"}, "Hint: first"}, {{"only"}, ""}, {{}, ""}};
    for (const Case& c : cases) {
        engine::Engine::get().reset();
        make(c.list);
        frame(); // with no way to draw another hint the routine must not spin inside this frame
        EXPECT_EQ(text->text, c.shown);
        watch(6.0);
        EXPECT_EQ(text->text, c.shown);
    }
}

TEST_F(Hints, TheLoadingScreenOfATrainLevelShowsAHintUnlessTheMenuTurnedThemOff) {
    struct Case {
        int stored; // -1: the menu never ran
        bool shown;
    };
    for (const Case c : {Case{-1, true}, Case{1, true}, Case{0, false}}) {
        engine::Engine::get().reset();
        // With -1 the key stays unwritten, which tests the default; it must be set before play
        // loads the level.
        if (c.stored >= 0) Menus_Script_Handler::kLoadingScreenHintsKey.set(c.stored);
        play(3);
        wait(0.5);
        const std::string hint = textOf("DialogsCanvas/LoadingScreen/Hint");
        EXPECT_EQ(hint.rfind("Hint: ", 0) == 0, c.shown) << "stored " << c.stored << ": '" << hint << "'";
    }
}
