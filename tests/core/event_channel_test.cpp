/*
 * Checks an event channel through small receivers that write each call into one shared list, so a
 * test can compare the exact order of calls across several objects. Handlers are pairs of an
 * object and a member function, and the same pair may be attached twice. The tests alternate
 * Attach, Detach and Raise, then read the list or Count().
 */
#include "core/event_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace footstation {
namespace {

struct Recorder {
    std::vector<std::string>* calls;
    std::string id;
    void A() { calls->push_back(id + ".A"); }
    void B() { calls->push_back(id + ".B"); }
};

TEST(EventChannel, RaiseWithoutHandlersDoesNothing) {
    EventChannel channel;
    channel.Raise();
    EXPECT_EQ(channel.Count(), 0u);
}

TEST(EventChannel, CallsHandlersInAttachOrderAndDetachRemovesTheLastEqualOne) {
    std::vector<std::string> calls;
    Recorder x{&calls, "x"}, y{&calls, "y"};
    EventChannel channel;
    channel.Attach(&x, &Recorder::A);
    channel.Attach(&y, &Recorder::A);
    channel.Attach(&x, &Recorder::A);
    channel.Attach(&x, &Recorder::B);
    channel.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"x.A", "y.A", "x.A", "x.B"}));

    calls.clear();
    channel.Detach(&x, &Recorder::A);  // the last x.A goes, the first stays
    channel.Detach(&y, &Recorder::B);  // never attached: no change
    channel.Raise();
    // Had the first x.A been removed instead, the list would start with y.A.
    EXPECT_EQ(calls, (std::vector<std::string>{"x.A", "y.A", "x.B"}));
}

TEST(EventChannel, HandlerAttachedDuringARaiseRunsFromTheNextRaise) {
    std::vector<std::string> calls;
    EventChannel channel;
    Recorder late{&calls, "late"};
    struct Attacher {
        EventChannel* channel;
        Recorder* late;
        void Run() { channel->Attach(late, &Recorder::A); }
    } attacher{&channel, &late};
    channel.Attach(&attacher, &Attacher::Run);
    channel.Raise();
    EXPECT_TRUE(calls.empty());
    // This raise calls late once, from the first raise's attachment; the second one Run() makes
    // now has to wait, or the list would hold late.A twice.
    channel.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"late.A"}));
}

TEST(EventChannel, EnableDisableCyclesLeaveOneAttachment) {
    std::vector<std::string> calls;
    Recorder r{&calls, "r"};
    EventChannel channel;
    for (int i = 0; i < 3; ++i) {
        channel.Attach(&r, &Recorder::A);
        channel.Detach(&r, &Recorder::A);
    }
    channel.Attach(&r, &Recorder::A);
    EXPECT_EQ(channel.Count(), 1u);
}

}  // namespace
}  // namespace footstation
