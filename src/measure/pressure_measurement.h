#pragma once
// The live pressure image: 1024 coloured cells, one per mat cell. Built once at start-up from a
// cell template; each rendered frame takes at most one cell list from the mat link and colours
// every cell from a gradient by its value.
//
// Colouring: with v the cell's value (0..255) and p = v / suofangxishu, the gradient position is p
// when p > minSuofangzhi and 0 otherwise. minSuofangzhi = 2.3 / suofangxishu, taken once when the
// component is created, so with the scale factor unchanged since then values 0, 1 and 2 show the
// colour at 0 and values from 3 up the colour at v / suofangxishu (the end colour from
// v = suofangxishu up).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/component.h"
#include "links/udp_manager.h"
#include "platform/cell_image.h"
#include "platform/color_gradient.h"

namespace footstation {

// One cell's record.
struct ColorImage {
    std::int32_t _index = 0;  // cell index, 0..1023
    std::int32_t x = 0;       // row, index / 32
    std::int32_t y = 0;       // column, index mod 32
    float a = 0.0f;           // the gradient position last applied (0 below the threshold)
};

class PressureMeasurement : public Component {
public:
    PressureMeasurement();

    // Scene links and settings.
    UDPManager* uDP = nullptr;                // source of cell lists
    footstation::ColorGradient ColorGradient;          // cell colour by gradient position
    float suofangxishu = 40.0f;               // scale divisor: value / suofangxishu = gradient position
    CellImageTemplate* imageObj = nullptr;    // the cell template

    // State.
    float minSuofangzhi = 0.0f;                         // threshold on the gradient position
    std::vector<std::unique_ptr<CellImage>> imageList;  // cell images, index = row × 32 + column
    std::vector<ColorImage> colorImageList;             // the cells' records, same order
    MatCellList receiveList;                            // the cell list taken last
    bool isShow = false;                                // the grid is built

    void Created() override;
    void Start() override;
    void Update() override;

    // The sum of the alpha of every cell image's present colour, 0..1024.
    float GetAlpha() const;

    // Lists of 1024 values taken and shown since start-up.
    std::uint64_t ShownCount() const { return shown_; }

private:
    std::uint64_t shown_ = 0;
};

}  // namespace footstation
