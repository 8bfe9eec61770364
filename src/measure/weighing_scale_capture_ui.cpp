#include "measure/weighing_scale_capture_ui.h"

#include <algorithm>

#include "core/frame_loop.h"
#include "core/log.h"
#include "measure/reading_parser.h"

namespace fs {

struct WeighingScaleCaptureUI::FootRefs {
    float& sum;
    float& rectify;
    std::array<float, 4>& offsets;
    float& topLeft;
    float& topRight;
    float& bottomLeft;
    float& bottomRight;
    float& x;
    float& y;
    ScreenElement* point;
};

WeighingScaleCaptureUI::WeighingScaleCaptureUI() { name = "WeighingScaleCaptureUI"; }

void WeighingScaleCaptureUI::Start() {
    if (RectifyBtn) RectifyBtn->onClick.AddListener([this] { Rectify(); });
}

void WeighingScaleCaptureUI::FixedUpdate() {
    const FootRefs left{zuojiaoSum, zuojiaoRectify, zuoList, zuoTopLeft, zuoTopRight, zuoBottomLeft,
                        zuoBottomRight, zuojiaoX, zuojiaoY, zuoPoint};
    const FootRefs right{youjiaoSum, youjiaoRectify, youList, youTopLeft, youTopRight, youBottomLeft,
                         youBottomRight, youjiaoX, youjiaoY, youPoint};
    // A reading that is not a number abandons the rest of the step; its datagram is already taken.
    if (!ProcessFoot(weighingScale1, left, false, "left")) return;
    if (!ProcessFoot(weighingScale2, right, true, "right")) return;
    DetectStanding();
    PlaceCombinedCentre();
    TakeSamples();
}

bool WeighingScaleCaptureUI::ProcessFoot(WeighingScale* link, const FootRefs& foot, bool mirrored, const char* side) {
    if (!link) return true;
    std::optional<WeighingScaleList> list = link->weighingScaleQueue.TryTake();
    if (!list) return true;

    std::int32_t r[4];
    for (std::size_t k = 0; k < 4; ++k) {
        const std::optional<std::int32_t> value = ParseReading((*list)[k].join);
        if (!value) {
            ++parseFailures_;
            std::string shown;
            for (char c : (*list)[k].join) {
                const auto b = static_cast<unsigned char>(c);
                if (b >= 0x20 && b < 0x7F) {
                    shown += c;
                } else {
                    static const char* hex = "0123456789ABCDEF";
                    shown += "\\x";
                    shown += hex[b >> 4];
                    shown += hex[b & 15];
                }
            }
            Log::Error(std::string("reading ") + std::to_string(k) + " of the " + side + " plate is not a number: \"" +
                       shown + "\"; the rest of this fixed step is skipped");
            return false;
        }
        r[k] = *value;
    }
    const std::int32_t S = r[0] + r[1] + r[2] + r[3];
    const float tenth = static_cast<float>(S) / 10.0f;
    foot.sum = tenth >= 0.0f ? std::min(tenth, 400.0f) - foot.rectify : 0.0f - foot.rectify;

    // Records come top-left, bottom-left, top-right, bottom-right; offsets are kept top-left,
    // top-right, bottom-left, bottom-right.
    foot.topLeft = static_cast<float>(r[0]) - foot.offsets[0];
    foot.topRight = static_cast<float>(r[2]) - foot.offsets[1];
    foot.bottomLeft = static_cast<float>(r[1]) - foot.offsets[2];
    foot.bottomRight = static_cast<float>(r[3]) - foot.offsets[3];

    const float TL = foot.topLeft, TR = foot.topRight, BL = foot.bottomLeft, BR = foot.bottomRight;
    const float T = TL + BL + TR + BR;
    float x = 0.0f, y = 0.0f;
    if (T != 0.0f) {
        x = mirrored ? (TR + BR) / T - (TL + BL) / T : (TL + BL) / T - (TR + BR) / T;
        y = (TL + TR) / T - (BL + BR) / T;
        x = std::clamp(x, -1.0f, 1.0f);
        y = std::clamp(y, -1.0f, 1.0f);
    }
    foot.x = x * widthMax;
    foot.y = y * heighMax;
    if (foot.point) foot.point->SetAnchoredPosition({foot.x, foot.y});
    return true;
}

void WeighingScaleCaptureUI::DetectStanding() {
    const float A = zuojiaoSum + youjiaoSum;
    const glm::vec2 origin{0.0f, 0.0f};
    if (isZhanding && A < 0.5f) {
        isZhanding = false;
        isSetZhanding = false;
        zhandingjishi = 0.0f;
        for (ScreenElement* e : {zuojiaoTexture, youjiaoTexture, zuoPoint, youPoint})
            if (e) e->SetAnchoredPosition(origin);
    }
    if (!isZhanding && A >= 0.5f) {
        const float step = Loop() ? static_cast<float>(Loop()->fixedDeltaTime) : 0.02f;
        zhandingjishi += step;
        if (zhandingjishi > 1.0f) {
            isZhanding = true;
            zhandingjishi = 0.0f;
        }
    }
    if (isZhanding && !isSetZhanding) {
        zuojiaoZhandingTopLeft = zuoTopLeft;
        zuojiaoZhandingTopRight = zuoTopRight;
        zuojiaoZhandingBottomLeft = zuoBottomLeft;
        zuojiaoZhandingBottomRight = zuoBottomRight;
        youjiaoZhandingTopLeft = youTopLeft;
        youjiaoZhandingTopRight = youTopRight;
        youjiaoZhandingBottomLeft = youBottomLeft;
        youjiaoZhandingBottomRight = youBottomRight;
        for (ScreenElement* e : {zuojiaoTexture, youjiaoTexture})
            if (e) e->SetAnchoredPosition(origin);
        isSetZhanding = true;
    }
}

void WeighingScaleCaptureUI::PlaceCombinedCentre() {
    if (!zhongxinPoint) return;
    const float L = zuojiaoSum, R = youjiaoSum;
    float D = L + R;
    if (D == 0.0f) D = 1.0f;
    const float l = L / D, r = R / D;
    float t;
    if (l <= 0.0f && r <= 0.0f)
        t = 0.5f;
    else if (r > l)
        t = r;
    else if (l > r)
        t = 1.0f - l;
    else
        t = 0.5f;
    t = std::clamp(t, 0.0f, 1.0f);
    const glm::vec3 P = zuoPoint ? zuoPoint->WorldPosition() : glm::vec3(0.0f);
    const glm::vec3 Q = youPoint ? youPoint->WorldPosition() : glm::vec3(0.0f);
    zhongxinPoint->SetWorldPosition({P.x + t * (Q.x - P.x), P.y + t * (Q.y - P.y), 0.0f});
}

void WeighingScaleCaptureUI::TakeSamples() {
    if (!isJilu) return;
    const glm::vec2 leftImage = zuojiaoTexture ? zuojiaoTexture->AnchoredPosition() : glm::vec2(0.0f);
    const glm::vec2 rightImage = youjiaoTexture ? youjiaoTexture->AnchoredPosition() : glm::vec2(0.0f);
    zuojiaoWeighingScaleList.push_back({zuojiaoX, zuojiaoY, zuojiaoSum, zuoTopLeft, zuoTopRight, zuoBottomLeft,
                                        zuoBottomRight, leftImage.x, leftImage.y});
    youjiaoWeighingScaleList.push_back({youjiaoX, youjiaoY, youjiaoSum, youTopLeft, youTopRight, youBottomLeft,
                                        youBottomRight, rightImage.x, rightImage.y});
}

void WeighingScaleCaptureUI::Rectify() {
    zuojiaoRectify += zuojiaoSum;
    youjiaoRectify += youjiaoSum;
    zuoList[0] += zuoTopLeft;
    zuoList[1] += zuoTopRight;
    zuoList[2] += zuoBottomLeft;
    zuoList[3] += zuoBottomRight;
    youList[0] += youTopLeft;
    youList[1] += youTopRight;
    youList[2] += youBottomLeft;
    youList[3] += youBottomRight;
}

}  // namespace fs
