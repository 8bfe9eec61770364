/*
 * Feeds lists of 1024 cell values to a pressure view and checks the colours its headless cell
 * images end up with. A list goes into the link's queue, a frame lets the view take it, and the
 * gradient turns each value into a cell's colour. Link, template and gradient are set before the
 * view joins the loop, as the grid is there after the first frame. The last test puts the link in
 * the loop too, so the path starts from raw bytes.
 */
#include "measure/pressure_measurement.h"

#include <gtest/gtest.h>

#include "core/frame_loop.h"
#include "core/log.h"
#include "support/test_support.h"

namespace footstation {
namespace {

// Black to white; alpha from 0.25 to 1.
ColorGradient Grey() { return ColorGradient({{0, 0, 0, 0}, {1, 1, 1, 1}}, {{0.25f, 0}, {1, 1}}); }

// A view over a mat link that is not opened: the test fills the link's queue itself.
struct ViewFixture : ::testing::Test {
    TestFrameDriver driver;
    UDPManager link;
    HeadlessCellImageTemplate cell;
    PressureMeasurement view;
    void SetUp() override {
        // Alpha 0.5 makes the template's look recognisable in GetAlpha, which sums over the cells:
        // 1024 × 0.5 = 512.
        cell.look.SetColor({0.5f, 0.5f, 0.5f, 0.5f});
        view.uDP = &link;
        view.imageObj = &cell;
        view.ColorGradient = Grey();
        driver.loop.Add(view);
        driver.RunFrames(1);
        ASSERT_TRUE(view.isShow);
    }
    void Show(MatCellList list) {
        link.colorQueue.Push(std::move(list));
        driver.RunFrames(1);
    }
};

TEST_F(ViewFixture, BuildsTheGridOfNamedVisibleCellsOnce) {
    EXPECT_EQ(cell.clones, 1024);
    ASSERT_EQ(view.imageList.size(), 1024u);
    ASSERT_EQ(view.colorImageList.size(), 1024u);
    EXPECT_EQ(view.imageList[0]->Name(), "1");
    EXPECT_EQ(view.imageList[1023]->Name(), "1024");
    for (const auto& image : view.imageList) {
        EXPECT_TRUE(image->Visible());
        EXPECT_EQ(image->LocalScale(), 1.0f);
    }
    // 225 = 7 × 32 + 1, so x holds the row and y the column. Both count from 0, while the cell
    // names count from 1.
    const ColorImage& r = view.colorImageList[33 * 1 + 32 * 6];  // index 225: row 7, column 1
    EXPECT_EQ(r._index, 225);
    EXPECT_EQ(r.x, 7);
    EXPECT_EQ(r.y, 1);
    driver.RunFrames(3);
    EXPECT_EQ(cell.clones, 1024);
    // Before any list arrives the cells show the template's look.
    EXPECT_FLOAT_EQ(view.GetAlpha(), 512.0f);
}

TEST_F(ViewFixture, ColoursEachCellByItsValueOverTheScaleFactor) {
    struct Case {
        std::int32_t value;
        float position;  // what the cell's record keeps
        float shade;     // the gradient's colour at the position, capped at 1
    };
    // Values are divided by 40 and positions under 0.0575 become 0: 2 / 40 = 0.05 is dropped, 3 /
    // 40 = 0.075 stays. Above 40 the record keeps the uncapped quotient and only the colour stops
    // at the gradient's end.
    const Case cases[] = {
        {0, 0.0f, 0.0f}, {2, 0.0f, 0.0f}, {3, 0.075f, 0.075f}, {20, 0.5f, 0.5f},
        {40, 1.0f, 1.0f}, {41, 1.025f, 1.0f}, {255, 6.375f, 1.0f},
    };
    MatCellList list(1024, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) list[i * 100] = cases[i].value;
    Show(list);
    EXPECT_FLOAT_EQ(view.minSuofangzhi, 2.3f / 40.0f);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.value);
        const Color got = view.imageList[i * 100]->GetColor();
        EXPECT_FLOAT_EQ(view.colorImageList[i * 100].a, c.position);
        EXPECT_FLOAT_EQ(got.r, c.shade);
        // Alpha follows the same position as the shade: value 20 gives 0.25 + 0.75 × 0.5 = 0.625.
        EXPECT_FLOAT_EQ(got.a, 0.25f + 0.75f * c.shade);
    }
    EXPECT_EQ(view.receiveList, list);
}

TEST_F(ViewFixture, AFrameWithoutAListOrWithAWrongOneLeavesEveryCell) {
    Show(MatCellList(1024, 20));
    const Color half = view.imageList[5]->GetColor();
    driver.RunFrames(2);  // nothing waiting
    EXPECT_EQ(view.imageList[5]->GetColor(), half);
    // One entry short. A value of 40 would turn the cells white, so an unchanged colour proves
    // that nothing was applied.
    Show(MatCellList(1023, 40));  // taken and dropped
    EXPECT_EQ(link.colorQueue.Count(), 0u);
    EXPECT_EQ(view.imageList[5]->GetColor(), half);
    EXPECT_EQ(view.ShownCount(), 1u);
}

TEST_F(ViewFixture, TakesOneListPerFrame) {
    Show(MatCellList(1024, 0));
    link.colorQueue.Push(MatCellList(1024, 20));
    // With two lists waiting, the older one is shown and this one stays for the next frame;
    // skipping to the newest would give 40 and an empty queue.
    link.colorQueue.Push(MatCellList(1024, 40));
    driver.RunFrames(1);
    EXPECT_EQ(view.receiveList[0], 20);
    EXPECT_EQ(link.colorQueue.Count(), 1u);
}

TEST_F(ViewFixture, TheThresholdIsTakenOnceWhenTheViewIsCreated) {
    view.suofangxishu = 10.0f;  // changed later: the threshold stays 2.3 / 40
    MatCellList list(1024, 0);
    list[0] = 1;
    Show(list);
    // A threshold worked out again from the new factor would be 2.3 / 10 = 0.23 and would turn
    // this 0.1 into 0.
    EXPECT_FLOAT_EQ(view.colorImageList[0].a, 0.1f);  // 1 / 10 is above 0.0575
}

TEST(PressureMeasurement, GetAlphaOfAnOpaqueGradientIs1024) {
    TestFrameDriver driver;
    UDPManager link;
    HeadlessCellImageTemplate cell;
    PressureMeasurement view;
    view.uDP = &link;
    view.imageObj = &cell;  // the default gradient is opaque white
    driver.loop.Add(view);
    driver.RunFrames(1);
    // A list has to be shown first, since until then the cells carry the template's look and not
    // the gradient's alpha.
    link.colorQueue.Push(MatCellList(1024, 7));
    driver.RunFrames(1);
    EXPECT_FLOAT_EQ(view.GetAlpha(), 1024.0f);
}

TEST(PressureMeasurement, WithoutATemplateBuildsNothingAndSaysSo) {
    ScopedLogCapture log;
    TestFrameDriver driver;
    UDPManager link;
    PressureMeasurement view;
    view.uDP = &link;
    driver.loop.Add(view);
    driver.RunFrames(1);
    // Even with a full list waiting, the frame must cope with an empty imageList.
    link.colorQueue.Push(MatCellList(1024, 7));
    driver.RunFrames(1);
    EXPECT_FALSE(view.isShow);
    EXPECT_TRUE(view.imageList.empty());
    EXPECT_TRUE(log.sink().Contains("no cell template"));
}

// Real mat datagrams through the link into the view.
TEST(PressureMeasurement, ShowsRealMatDatagramsFromLoopback) {
    TestFrameDriver driver;
    UDPManager link;
    link.ip = "127.0.0.1";
    // Port 0 lets the system pick a free port; BoundPort tells the sender which one it was.
    link.port = 0;
    HeadlessCellImageTemplate cell;
    PressureMeasurement view;
    view.uDP = &link;
    view.imageObj = &cell;
    view.ColorGradient = Grey();
    driver.loop.Add(link);
    driver.loop.Add(view);
    driver.RunFrames(1);
    ASSERT_TRUE(link.error.empty()) << link.error;

    // One leading byte, then rows 0 to 3 with row r's cells all 10 × (r + 1); the rest zeros.
    std::vector<std::uint8_t> d(1121, 0);
    // A row takes 34 bytes: marker, row number, 32 cells. Row 3 starts at byte 103 and its cells
    // at 105.
    for (std::size_t r = 0; r < 4; ++r) {
        d[1 + 34 * r] = kMatRowMarker;
        d[2 + 34 * r] = static_cast<std::uint8_t>(r);
        for (std::size_t c = 0; c < 32; ++c) d[3 + 34 * r + c] = static_cast<std::uint8_t>(10 * (r + 1));
    }
    test::LoopbackSender sender;
    sender.Send(link.BoundPort(), d);
    // The list reaches the queue without a frame being run, so the test waits for it before the
    // single frame that shows it.
    ASSERT_TRUE(test::WaitFor([&] { return link.colorQueue.Count() == 1; }));
    driver.RunFrames(1);
    EXPECT_EQ(view.ShownCount(), 1u);
    EXPECT_FLOAT_EQ(view.imageList[0]->GetColor().r, 0.25f);        // 10 / 40
    EXPECT_FLOAT_EQ(view.imageList[3 * 32 + 31]->GetColor().r, 1.0f);  // 40 / 40
    EXPECT_FLOAT_EQ(view.imageList[4 * 32]->GetColor().r, 0.0f);      // never written: 0
    // Four rows of 32 cells at shades 0.25, 0.5, 0.75 and 1, and the other 1024 - 128 = 896 cells
    // at the gradient's lowest alpha: 14 + 20 + 26 + 32 + 224 = 316.
    EXPECT_FLOAT_EQ(view.GetAlpha(), 32 * (0.25f + 0.75f * 0.25f) + 32 * (0.25f + 0.75f * 0.5f) +
                                         32 * (0.25f + 0.75f * 0.75f) + 32 * 1.0f + 896 * 0.25f);
}

}  // namespace
}  // namespace footstation
