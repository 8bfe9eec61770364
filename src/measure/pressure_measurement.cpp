/*
 * Shows mat pressure as a grid of coloured cells. Start fills images and records in one order, so
 * in Update a single index reaches a cell's value, image and record; until the grid exists, Update
 * leaves the queue untouched.
 */
#include "measure/pressure_measurement.h"

#include <string>

#include "core/log.h"

namespace footstation {

PressureMeasurement::PressureMeasurement() { name = "PressureMeasurement"; }

// Not recomputed later: if the divisor drops from 40 to 20, the threshold stays 0.0575 and value 2
// (0.1) passes it.
void PressureMeasurement::Created() { minSuofangzhi = 2.3f / suofangxishu; }

void PressureMeasurement::Start() {
    if (!imageObj) {
        Log::Error("pressure image: no cell template, the grid is not built");
        return;
    }
    imageList.reserve(kMatCells);
    colorImageList.reserve(kMatCells);
    for (std::size_t i = 0; i < kMatCells; ++i) {
        std::unique_ptr<CellImage> image = imageObj->Clone();
        image->SetVisible(true);
        image->SetLocalScale(1.0f);
        // Names count from 1: index 33 is named "34", at row 1, column 1.
        image->SetName(std::to_string(i + 1));
        imageList.push_back(std::move(image));
        const auto index = static_cast<std::int32_t>(i);
        colorImageList.push_back({index, index / 32, index % 32, 0.0f});
    }
    isShow = true;
}

void PressureMeasurement::Update() {
    if (!isShow || !uDP) return;
    std::optional<MatCellList> list = uDP->colorQueue.TryTake();
    if (!list) return;
    receiveList = std::move(*list);
    // A list of another size is consumed but neither drawn nor counted; the cells keep their
    // colours.
    if (receiveList.size() != kMatCells) return;
    for (std::size_t k = 0; k < kMatCells; ++k) {
        const float p = static_cast<float>(receiveList[k]) / suofangxishu;
        const float t = p > minSuofangzhi ? p : 0.0f;
        imageList[k]->SetColor(ColorGradient.Evaluate(t));
        colorImageList[k].a = t;
    }
    ++shown_;
}

float PressureMeasurement::GetAlpha() const {
    float sum = 0.0f;
    for (const auto& image : imageList) sum += image->GetColor().a;
    return sum;
}

}  // namespace footstation
