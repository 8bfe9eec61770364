/*
 * Plays scripted pointer events to a button on a test clock and compares what each event raised,
 * and in what order, with a table. Listeners and a profiler marker hook append one character each
 * to the same string, so the order of markers and lists is checked together. Frame start and real
 * time are advanced separately, because the double click uses both. A second test swaps the
 * double-click list and checks that only the new one runs.
 */
#include "view/my_button.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "platform/profiler.h"

namespace footstation {
namespace {

// Everything a button raised, in order: m = marker "Button.onClick", c = click list, M = marker
// "Button.onDoubleClick", d = double-click list, v / ^ / > / < = press, release, enter, exit.
std::string* gTrace = nullptr;

// The hook receives just a name, so it finds the running case's string through gTrace and drops
// markers while that is null. An unexpected marker adds '?', which makes the comparison fail.
void RecordMarker(std::string_view name) {
    if (!gTrace) return;
    if (name == "Button.onClick") *gTrace += 'm';
    else if (name == "Button.onDoubleClick") *gTrace += 'M';
    else *gTrace += '?';
}

enum class Act { Click, Down, Up, Enter, Exit };

// Steps with the same frameStart share one frame. Times must not run backwards: a new frameStart
// may not lie before the previous realNow.
struct Step {
    double frameStart;  // the frame this happens in starts at this time (seconds since start-up)
    double realNow;     // the real time at the moment of the event (>= frameStart)
    Act act;
    PointerButton button;
    std::string raised;  // what the event raised
};

struct Case {
    const char* name;
    bool singleClick, doubleClick, interactable, active;
    float doubleClickTime;
    std::vector<Step> steps;
    // 1 means a first click is still waiting for its partner; 0 means none is pending.
    int clickCountAfter;
};

constexpr auto L = PointerButton::Left;
constexpr auto R = PointerButton::Right;

TEST(MyButton, ClickSequencesOnTheTestClock) {
    // In "mcMd" the second click raises its own single click before the double click. The row with
    // exactly 0.5 s uses times that binary fractions hold exactly, so it tests the strict limit:
    // 0.5 s is too late, 0.25 s is a pair.
    const Case cases[] = {
        {"defaults: every click is a click, nothing is counted", true, false, true, true, 0.3f,
         {{1.0, 1.0, Act::Click, L, "mc"}, {1.1, 1.1, Act::Click, L, "mc"}}, 0},
        {"two clicks 0.2 s apart", true, true, true, true, 0.3f,
         {{1.0, 1.0, Act::Click, L, "mc"}, {1.2, 1.2, Act::Click, L, "mcMd"}}, 0},
        {"exactly doubleClickTime apart starts a new pair", true, true, true, true, 0.5f,
         {{1.0, 1.0, Act::Click, L, "mc"}, {1.5, 1.5, Act::Click, L, "mc"}, {1.75, 1.75, Act::Click, L, "mcMd"}}, 0},
        {"three quick clicks: one double click, the third starts a new pair", true, true, true, true, 0.3f,
         {{1.0, 1.0, Act::Click, L, "mc"}, {1.1, 1.1, Act::Click, L, "mcMd"}, {1.2, 1.2, Act::Click, L, "mc"}}, 1},
        {"single clicks off: only the double click", false, true, true, true, 0.3f,
         {{1.0, 1.0, Act::Click, L, ""}, {1.1, 1.1, Act::Click, L, "Md"}}, 0},
        {"not interactable: no clicks, the four lists still run", true, true, false, true, 0.3f,
         {{1.0, 1.0, Act::Enter, L, ">"}, {1.0, 1.0, Act::Down, L, "v"}, {1.0, 1.0, Act::Up, L, "^"},
          {1.0, 1.0, Act::Click, L, ""}, {1.1, 1.1, Act::Click, L, ""}, {1.1, 1.1, Act::Exit, L, "<"}}, 0},
        {"not active: no clicks, the four lists still run", true, true, true, false, 0.3f,
         {{1.0, 1.0, Act::Down, L, "v"}, {1.0, 1.0, Act::Click, L, ""}, {1.1, 1.1, Act::Click, L, ""}}, 0},
        {"right button and touches count like the left button", true, true, true, true, 0.3f,
         {{1.0, 1.0, Act::Down, R, "v"}, {1.0, 1.0, Act::Up, R, "^"}, {1.0, 1.0, Act::Click, R, "mc"},
          {1.2, 1.2, Act::Down, PointerButton::Touch, "v"}, {1.2, 1.2, Act::Click, PointerButton::Middle, "mcMd"}}, 0},
        // The pending click carries its frame's start time: stamped at 1.0 (not at 1.2, when it
        // really happened), the next click at 1.45 is 0.45 s later.
        {"the pending click is stamped with its frame's start time", true, true, true, true, 0.3f,
         {{1.0, 1.2, Act::Click, L, "mc"}, {1.4, 1.45, Act::Click, L, "mc"}}, 1},
        // The second click is measured with the real time: 0.35 s after 1.0, although its frame
        // started only 0.2 s after.
        {"the second click is measured with the real time now", true, true, true, true, 0.3f,
         {{1.0, 1.0, Act::Click, L, "mc"}, {1.2, 1.35, Act::Click, L, "mc"}}, 1},
    };
    SetProfilerMarkerHook(RecordMarker);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFrameDriver driver;
        MyButton button(&driver.loop);
        button.singleClickEnabled = c.singleClick;
        button.doubleClickEnabled = c.doubleClick;
        button.interactable = c.interactable;
        button.active = c.active;
        button.doubleClickTime = c.doubleClickTime;
        std::string trace;
        gTrace = &trace;
        button.onClick.AddListener([&] { trace += 'c'; });
        button.onDoubleClick().AddListener([&] { trace += 'd'; });
        button.onButtonDown.AddListener([&] { trace += 'v'; });
        button.onButtonUp.AddListener([&] { trace += '^'; });
        button.onButtonEnter.AddListener([&] { trace += '>'; });
        button.onButtonExit.AddListener([&] { trace += '<'; });

        double clock = 0.0;  // where the test clock stands
        // No step starts at -1, so the first step always opens a frame.
        double frame = -1.0;
        for (const Step& s : c.steps) {
            if (s.frameStart != frame) {
                // Each absolute time is converted to nanoseconds before subtracting, so rounding
                // doesn't add up over the steps.
                driver.clock.AdvanceNs(TestClock::SecondsToNs(s.frameStart) - TestClock::SecondsToNs(clock));
                // Tick fixes the frame's start time; the advance below then moves only the real
                // time. For the step {1.4, 1.45} after 1.2 the clock goes 0.2 s, ticks, and goes
                // another 0.05 s.
                driver.loop.Tick();
                clock = frame = s.frameStart;
            }
            driver.clock.AdvanceNs(TestClock::SecondsToNs(s.realNow) - TestClock::SecondsToNs(clock));
            clock = s.realNow;
            // Cleared after the tick, so the comparison sees only what this event raised.
            trace.clear();
            switch (s.act) {
                case Act::Click: button.OnPointerClick(s.button); break;
                case Act::Down: button.OnPointerDown(s.button); break;
                case Act::Up: button.OnPointerUp(s.button); break;
                case Act::Enter: button.OnPointerEnter(); break;
                case Act::Exit: button.OnPointerExit(); break;
            }
            EXPECT_EQ(trace, s.raised) << "at " << s.realNow << " s";
        }
        EXPECT_EQ(button.ClickCount(), c.clickCountAfter);
        // With nothing pending the last click time is minus infinity, so the next click, whenever
        // it comes, is too far from it to make a pair.
        if (c.clickCountAfter == 0) {
            EXPECT_TRUE(std::isinf(button.LastClickTime()) && button.LastClickTime() < 0);
        }
        // The string belongs to this pass of the loop, so the global pointer must not outlive it.
        gTrace = nullptr;
    }
    // The hook is global and would otherwise stay installed for later tests.
    SetProfilerMarkerHook(nullptr);
}

TEST(MyButton, AReplacedDoubleClickListIsTheOneRaised) {
    TestFrameDriver driver;
    MyButton button(&driver.loop);
    button.doubleClickEnabled = true;
    int first = 0, second = 0;
    button.onDoubleClick().AddListener([&] { ++first; });
    EventList replacement;
    replacement.AddListener([&] { ++second; });
    button.SetOnDoubleClick(replacement);
    driver.RunFrames(1);
    // Both clicks come at the same clock time, 0 s apart, and so form a pair.
    button.Click();
    button.Click();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace footstation
