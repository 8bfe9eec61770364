#include "links/udp_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>

#include "core/frame_loop.h"
#include "core/log.h"
#include "support/test_support.h"

namespace footstation {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Cells = std::array<std::int32_t, kMatCells>;

// A cell value of row r, column c that is never 0x5A, so rows hold no accidental markers.
std::int32_t Value(std::size_t r, std::size_t c) { return static_cast<std::int32_t>(1 + (r * 7 + c * 3) % 89); }

// Rows first..last, each marker, index and 32 values, back to back.
Bytes Rows(std::size_t first, std::size_t last) {
    Bytes out;
    for (std::size_t r = first; r <= last; ++r) {
        out.push_back(kMatRowMarker);
        out.push_back(static_cast<std::uint8_t>(r));
        for (std::size_t c = 0; c < kMatColumns; ++c) out.push_back(static_cast<std::uint8_t>(Value(r, c)));
    }
    return out;
}

// `lead` bytes of 0x00, then `body`, then zeros up to `total` bytes.
Bytes Datagram(std::size_t lead, const Bytes& body, std::size_t total) {
    Bytes out(lead, 0x00);
    out.insert(out.end(), body.begin(), body.end());
    out.resize(std::max(total, out.size()), 0x00);
    return out;
}

void SetRow(Cells& cells, std::size_t r) {
    for (std::size_t c = 0; c < kMatColumns; ++c) cells[r * kMatColumns + c] = Value(r, c);
}

TEST(DecodeMatDatagram, WhatAMatDatagramDoesToTheCells) {
    struct Case {
        const char* name;
        Bytes datagram;
        MatDatagramResult result;
        std::function<void(Cells&)> expect;  // turns the cells before into the cells after
        const char* why = "";
    };
    const auto all = [](Cells& c) {
        for (std::size_t r = 0; r < kMatRows; ++r) SetRow(c, r);
    };
    const auto none = [](Cells&) {};

    // Row 10 whose column 5 holds 0x5A followed by 3: from there the bytes rewrite row 3.
    Bytes markerInRow = Rows(0, 31);
    const std::size_t row10 = 10 * 34;
    markerInRow[row10 + 2 + 5] = kMatRowMarker;
    markerInRow[row10 + 2 + 6] = 3;
    // A leading row marker with index 32: the search takes it, the decoder writes nothing for it.
    Bytes index32{kMatRowMarker, 32};
    index32.resize(34, 0x44);
    const Bytes rows = Rows(0, 31);
    index32.insert(index32.end(), rows.begin(), rows.end());
    // A last row starting 20 bytes before the frame's end: written as far as the frame reaches.
    Bytes nearEnd = Rows(0, 0);
    nearEnd.resize(kMatFrameBytes - 20, 0x00);
    nearEnd.push_back(kMatRowMarker);
    nearEnd.push_back(7);
    for (int j = 0; j < 18; ++j) nearEnd.push_back(static_cast<std::uint8_t>(100 + j));
    // The search passes over a 0x5A followed by a byte above 0x20.
    Bytes passedOver{kMatRowMarker, 0x21, kMatRowMarker, 0x5B};
    passedOver.insert(passedOver.end(), rows.begin(), rows.end());
    Bytes lastByteMarker = Datagram(0, {}, kMatFrameBytes + 5);
    lastByteMarker.back() = kMatRowMarker;
    Bytes frameEndsInMarker = Datagram(1, Rows(0, 31), kMatFrameBytes + 1);
    frameEndsInMarker.back() = kMatRowMarker;

    const Case cases[] = {
        {"1120 bytes starting with a marker: no frame", Datagram(0, Rows(0, 31), 1120), MatDatagramResult::Ignored, none},
        {"the same after one leading byte", Datagram(1, Rows(0, 31), 1121), MatDatagramResult::Decoded, all},
        {"first marker at offset 2 of 1121 bytes: the copy fails", Datagram(2, Rows(0, 31), 1121),
         MatDatagramResult::Failed, none, "only 1119 bytes from its first row marker at offset 2"},
        {"rows 0 to 9 only: the other cells keep their values", Datagram(1, Rows(0, 9), 1121), MatDatagramResult::Decoded,
         [](Cells& c) {
             for (std::size_t r = 0; r <= 9; ++r) SetRow(c, r);
         }},
        {"0x5A and 3 inside row 10 rewrite row 3 from the bytes after them", Datagram(1, markerInRow, 1121),
         MatDatagramResult::Decoded,
         [&](Cells& c) {
             for (std::size_t r = 0; r < kMatRows; ++r) SetRow(c, r);
             c[10 * 32 + 5] = kMatRowMarker;  // row 10 itself holds the two bytes as values
             c[10 * 32 + 6] = 3;
             // Every row up to 10 is written first; row 3 is then overwritten from row 10's
             // column 7 on: the rest of row 10, then row 11's marker, index and values.
             const std::size_t from = 1 + row10 + 2 + 7;  // datagram offset of the first byte written
             const Bytes d = Datagram(1, markerInRow, 1121);
             for (std::size_t j = 0; j < 32; ++j) c[3 * 32 + j] = d[from + j];
         }},
        {"a row index of 32 writes nothing", Datagram(1, index32, 1200), MatDatagramResult::Decoded,
         [&](Cells& c) {
             all(c);
             c[1022] = c[1023] = -1;  // the extra row pushed row 31's last two cells out of the frame
         }},
        {"a row near the frame's end is written as far as the frame reaches", Datagram(1, nearEnd, 1121),
         MatDatagramResult::Decoded,
         [](Cells& c) {
             SetRow(c, 0);
             for (std::size_t j = 0; j < 18; ++j) c[7 * 32 + j] = static_cast<std::int32_t>(100 + j);
         }},
        {"a marker as the frame's last byte writes nothing", frameEndsInMarker, MatDatagramResult::Decoded, all},
        {"a marker followed by a byte above 0x20 is passed over", Datagram(0, passedOver, 1200),
         MatDatagramResult::Decoded, all},
        {"1119 bytes: ignored", Datagram(1, Rows(0, 31), 1119), MatDatagramResult::Ignored, none},
        {"no marker: ignored", Bytes(1500, 0x11), MatDatagramResult::Ignored, none},
        {"a marker as the datagram's last byte reached by the search fails", lastByteMarker, MatDatagramResult::Failed,
         none, "ends in a row marker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cells cells;
        cells.fill(-1);  // what earlier frames left
        Cells expected = cells;
        c.expect(expected);
        std::array<std::uint8_t, kMatFrameBytes> frame{};
        std::string why;
        EXPECT_EQ(DecodeMatDatagram(c.datagram, frame, cells, &why), c.result);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        for (std::size_t k = 0; k < kMatCells; ++k)
            if (cells[k] != expected[k]) {
                ADD_FAILURE() << "cell " << k << " is " << cells[k] << ", expected " << expected[k];
                break;
            }
    }
}

// A started mat link on an ephemeral loopback port.
struct MatLinkFixture : ::testing::Test {
    TestFrameDriver driver;
    UDPManager link;
    test::LoopbackSender sender;
    void SetUp() override {
        link.port = 0;
        link.ip = "127.0.0.1";
        driver.loop.Add(link);
        driver.RunFrames(1);
        ASSERT_TRUE(link.error.empty()) << link.error;
        ASSERT_NE(link.BoundPort(), 0);
    }
    void Send(const Bytes& d) { sender.Send(link.BoundPort(), d); }
};

TEST_F(MatLinkFixture, QueuesAFreshCopyPerFrameAndKeepsCellsBetweenFrames) {
    ScopedLogCapture log;
    Send(Datagram(1, Rows(0, 9), 1121));    // first frame after start-up: rows 10.. are still 0
    Send(Datagram(2, Rows(0, 31), 1121));   // fails, logged, queues nothing
    Send(Datagram(1, Rows(20, 20), 1121));  // only row 20 changes
    ASSERT_TRUE(test::WaitFor([&] { return link.FrameCount() == 2 && link.FailedCount() == 1; }));
    EXPECT_TRUE(log.sink().Contains("offset 2"));

    auto first = link.colorQueue.TryTake();
    auto second = link.colorQueue.TryTake();
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->size(), kMatCells);
    EXPECT_EQ((*first)[9 * 32 + 31], Value(9, 31));
    EXPECT_EQ((*first)[10 * 32], 0);
    EXPECT_EQ((*first)[20 * 32 + 4], 0);
    EXPECT_EQ((*second)[9 * 32 + 31], Value(9, 31));  // kept from the first frame
    EXPECT_EQ((*second)[20 * 32 + 4], Value(20, 4));
}

TEST_F(MatLinkFixture, DropsTheOldestFramesAtTheCap) {
    Bytes d = Datagram(1, Rows(0, 31), 1121);
    for (int i = 0; i < 70; ++i) {
        d[1 + 2] = static_cast<std::uint8_t>(i);  // cell 0 numbers the frame
        Send(d);
    }
    ASSERT_TRUE(test::WaitFor([&] { return link.FrameCount() == 70; }));
    EXPECT_EQ(link.colorQueue.Count(), 60u);
    EXPECT_EQ(link.DroppedCount(), 10u);
    EXPECT_EQ(link.colorQueue.TryTake()->at(0), 10);
}

TEST_F(MatLinkFixture, DisableEndsAWaitingReceivePromptlyAndTheLinkStaysClosed) {
    const auto before = std::chrono::steady_clock::now();
    link.SetEnabled(false);
    EXPECT_LT(std::chrono::steady_clock::now() - before, test::kPromptStop);
    EXPECT_FALSE(link.IsRunning());
    link.SetEnabled(true);
    driver.RunFrames(2);
    EXPECT_FALSE(link.IsRunning());
    UdpSocket again;
    EXPECT_NO_THROW(again.Bind(kLoopbackAddress, link.BoundPort()));
}

TEST(UDPManager, SetUpFailuresLeaveTheErrorAndRunNoThread) {
    UdpSocket holder;
    holder.Bind(kLoopbackAddress, 0);
    struct Case {
        std::string ip;
        int port;
        const char* reason;
        LinkFailure code;
    };
    const Case cases[] = {
        {"127.0.0.1", holder.LocalPort(), "in use", LinkFailure::AddressInUse},
        {"192.0.2.1", 0, "address", LinkFailure::AddressNotLocal},  // not an address of this computer
        {"mat.local", 0, "not an IPv4 address", LinkFailure::BadSetting},
    };
    ScopedLogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ip);
        TestFrameDriver driver;
        UDPManager link;
        link.ip = c.ip;
        link.port = c.port;
        driver.loop.Add(link);
        driver.RunFrames(1);
        EXPECT_EQ(link.failure.code, c.code) << LinkFailureName(link.failure.code);
        EXPECT_EQ(link.error, "error: " + link.failure.message);
        EXPECT_NE(link.error.find(c.reason), std::string::npos) << link.error;
        EXPECT_FALSE(link.IsRunning());
    }
}

TEST(UDPManager, DropsDatagramsFromSendersOutsideTheAcceptedNetworks) {
    TestFrameDriver driver;
    UDPManager link;
    link.port = 0;
    link.ip = "127.0.0.1";
    link.acceptedSenders = {"10.0.0.0/8"};
    driver.loop.Add(link);
    driver.RunFrames(1);
    test::LoopbackSender sender;
    sender.Send(link.BoundPort(), Datagram(1, Rows(0, 31), 1121));
    ASSERT_TRUE(test::WaitFor([&] { return link.RejectedSenderCount() == 1; }));
    EXPECT_EQ(link.FrameCount(), 0u);
    EXPECT_EQ(link.colorQueue.Count(), 0u);
}

}  // namespace
}  // namespace footstation
