/*
 * Runs two UDP receivers against real datagrams on the loopback interface and compares the status
 * texts they publish. The receivers take in datagrams without a frame being run, so the tests poll
 * for each status with WaitFor; the display is checked after a further frame. It is connected to
 * Server1 alone. The other tests cover stopping while a receive is waiting, and the errors shown
 * when a port or an address cannot be had.
 */
#include "diag/server.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/frame_loop.h"
#include "links/weighing_scale.h"
#include "support/test_support.h"

namespace footstation {
namespace {

using test::WaitFor;

// Both receivers on ephemeral ports, shown through asdasd.
struct ReceiversFixture : ::testing::Test {
    // Declared first and so destroyed last: the frame loop outlives the components added to it.
    TestFrameDriver driver;
    Server server;
    Server1 server1;
    HeadlessText text;
    asdasd display;
    test::LoopbackSender sender;
    void SetUp() override {
        server.localAddress = "127.0.0.1";
        // Port 0 lets the system choose a free port; BoundPort() then tells the tests where to
        // send.
        server.port = 0;
        server1.port = 0;
        display.server1 = &server1;
        display.ttttt = &text;
        driver.loop.Add(server);
        driver.loop.Add(server1);
        driver.loop.Add(display);
        driver.RunFrames(1);
        // A fatal failure in SetUp keeps the test body from running, and the status text gives the
        // reason.
        ASSERT_TRUE(server.IsRunning()) << server.ssssssdsdsd.Get();
        ASSERT_TRUE(server1.IsRunning()) << server1.ssssssdsdsd.Get();
    }
};

TEST_F(ReceiversFixture, ShowTheLengthAndTheTextOfRealDatagrams) {
    struct Case {
        std::string datagram;
        std::string serverStatus;
        std::string text;  // Server1's status and what asdasd shows
    };
    // The é is two bytes in UTF-8 and each becomes a question mark, so 5 bytes give 5 characters.
    // The last case needs the explicit length 3, or the string would end at its zero byte.
    const Case cases[] = {
        {"hello plate", "received bytes: 11", "hello plate"},
        {std::string(3000, 'x'), "received bytes: 3000", ""},  // too long for Server1's 1024 bytes
        {"caf\xc3\xa9", "received bytes: 5", "caf??"},           // bytes above 0x7F are not ASCII
        {"", "received bytes: 0", ""},
        {std::string("a\0b", 3), "received bytes: 3", std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverStatus);
        sender.Send(server.BoundPort(), c.datagram);
        sender.Send(server1.BoundPort(), c.datagram);
        // At 3000 bytes Server1 shows an error that names its buffer size, while Server still
        // reports the full length below.
        if (c.datagram.size() > Server1::kBufferBytes) {
            ASSERT_TRUE(WaitFor([&] { return server1.ssssssdsdsd.Get().rfind("error1: ", 0) == 0; }));
            EXPECT_NE(server1.ssssssdsdsd.Get().find("1024-byte"), std::string::npos) << server1.ssssssdsdsd.Get();
        } else {
            ASSERT_TRUE(WaitFor([&] { return server1.ssssssdsdsd.Get() == c.text; })) << server1.ssssssdsdsd.Get();
            // Waited for separately, so the test does not rely on the status and the length
            // changing at the same moment.
            ASSERT_TRUE(WaitFor([&] { return server1.bytesLength.load() == static_cast<int>(c.datagram.size()); }));
            EXPECT_EQ(server1.receiveMsg.Get(), c.text);
        }
        // Server needs no reset between cases: the five lengths all differ, so an old status
        // cannot pass for a new one.
        ASSERT_TRUE(WaitFor([&] { return server.ssssssdsdsd.Get() == c.serverStatus; })) << server.ssssssdsdsd.Get();
        driver.RunFrames(1);
        EXPECT_EQ(text.GetText(), server1.ssssssdsdsd.Get());  // Server1's status, never Server's
        // Each case starts from a status the next case's datagram must replace.
        sender.Send(server1.BoundPort(), std::string("-"));
        // After the oversized case this also shows that Server1 goes on receiving after its error.
        ASSERT_TRUE(WaitFor([&] { return server1.ssssssdsdsd.Get() == "-"; }));
    }
}

TEST_F(ReceiversFixture, DisableEndsBothWaitingReceivesPromptlyAndReleasesThePorts) {
    // Nothing has been sent, so the time limit covers ending receives that would otherwise go on
    // waiting.
    const auto before = std::chrono::steady_clock::now();
    server.SetEnabled(false);
    server1.SetEnabled(false);
    EXPECT_LT(std::chrono::steady_clock::now() - before, test::kPromptStop);
    EXPECT_FALSE(server.IsRunning());
    EXPECT_FALSE(server1.IsRunning());
    server.SetEnabled(true);
    // Enabling again does not restart the receiver, even after a frame.
    driver.RunFrames(1);
    EXPECT_FALSE(server.IsRunning());
    // Both receivers still exist here, so the ports must have been released by disabling and not
    // by a destructor.
    UdpSocket a, b;
    EXPECT_NO_THROW(a.Bind(kLoopbackAddress, server.BoundPort()));
    EXPECT_NO_THROW(b.Bind(kAnyAddress, server1.BoundPort()));
}

// A plate link holds the port: the receivers cannot start and say why.
TEST(DiagnosticReceivers, APortAnotherReceiverHoldsShowsTheStartError) {
    TestFrameDriver driver;
    WeighingScale plate;
    plate.port = 0;
    driver.loop.Add(plate);
    // The plate must hold its port before the receivers are given the same number.
    driver.RunFrames(1);
    ASSERT_TRUE(plate.error.empty()) << plate.error;

    Server server;
    server.port = plate.BoundPort();
    Server1 server1;
    server1.port = plate.BoundPort();
    Server badAddress;
    badAddress.localAddress = "192.0.2.1";  // not an address of this computer
    // With a port chosen by the system, only the address can make this start fail.
    badAddress.port = 0;
    driver.loop.Add(server);
    driver.loop.Add(server1);
    driver.loop.Add(badAddress);
    driver.RunFrames(1);
    const std::string s = server.ssssssdsdsd.Get(), s1 = server1.ssssssdsdsd.Get(), bad = badAddress.ssssssdsdsd.Get();
    EXPECT_EQ(server.failure.code, LinkFailure::AddressInUse);
    // The status is a prefix plus the failure's message; the prefix is "error: " for Server and
    // "error11: " for Server1, whose receive errors begin with "error1: " instead.
    EXPECT_EQ(s, "error: " + server.failure.message);
    EXPECT_NE(s.find("in use"), std::string::npos) << s;
    EXPECT_EQ(server1.failure.code, LinkFailure::AddressInUse);
    EXPECT_EQ(s1, "error11: " + server1.failure.message);
    EXPECT_EQ(badAddress.failure.code, LinkFailure::AddressNotLocal);
    EXPECT_EQ(bad, "error: " + badAddress.failure.message);
    EXPECT_FALSE(server.IsRunning());
    EXPECT_FALSE(server1.IsRunning());
    EXPECT_FALSE(badAddress.IsRunning());
}

}  // namespace
}  // namespace footstation
