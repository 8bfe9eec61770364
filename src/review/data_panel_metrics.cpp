// The review's per-frame metrics and overlays for the present sample.

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/number_format.h"
#include "core/saturate.h"
#include "review/data_panel.h"

namespace footstation {
namespace {

// Widgets are optional throughout this code: a null pointer is skipped here and in Place, so
// ShowSample still fills metrics when a panel lacks some of its elements.
void Set(Text* text, std::string value) {
    if (text) text->SetText(std::move(value));
}

void Place(ScreenElement* e, glm::vec2 anchored) {
    if (e) e->SetAnchoredPosition(anchored);
}

// An absent element counts as standing at the world origin, which lets ShowSample go on computing
// with P and Q.
glm::vec3 WorldOf(const ScreenElement* e) { return e ? e->WorldPosition() : glm::vec3(0.0f); }

glm::vec2 XY(glm::vec3 v) { return {v.x, v.y}; }

// A share as whole percent, truncated ("66%" for 2 ÷ 3); a dash where the loads give no number
// (a sample that holds NaN or an infinite load).
std::string ShareText(float share) {
    if (!std::isfinite(share * 100.0f)) return "–";
    return FormatPercent(ToInt32Saturated(std::floor(share * 100.0f)));
}

}  // namespace

TrailHelpers DataPanel::Helpers() const { return {tempZuo, tempYou, tempHe, tempZuoP0, tempYouP0, tempHeP0}; }

bool DataPanel::ShowSample() {
    if (!pressure1 || !pressure1->zuoList || !pressure1->youList) return false;
    const std::vector<WeighingScaleCapture>& L = *pressure1->zuoList;
    const std::vector<WeighingScaleCapture>& R = *pressure1->youList;
    const int i = currentConfigIndex;
    // A right list shorter than the left (not written by the station) has no sample to show here.
    if (L.empty() || R.empty() || i < 0 || static_cast<std::size_t>(i) >= L.size() ||
        static_cast<std::size_t>(i) >= R.size())
        return false;

    const float zuo = L[static_cast<std::size_t>(i)].sum;
    const float you = R[static_cast<std::size_t>(i)].sum;
    float he = zuo + you;
    metrics = {};
    metrics.index = i;
    metrics.zuo = zuo;
    metrics.you = you;
    metrics.he = he;

    // Every figure in the chart's unit: kg with the recording's calibration (each plate's total ×
    // its own factor, one decimal), else total units. The percentages of sample 0, the shares and
    // the tooltip markers come from these loads too: two plates of different factors give a share
    // of their kg, never of their raw totals.
    const double kL = LeftKgPerUnit(), kR = RightKgPerUnit();
    auto load = [&](double value) { return LoadsInKg() ? FormatF1(value) : FormatF0(value); };
    const float zuoLoad = static_cast<float>(zuo * kL), youLoad = static_cast<float>(you * kR);
    float heLoad = zuoLoad + youLoad;
    Set(zuoData1Text, load(zuoLoad));
    Set(youData1Text, load(youLoad));
    HeDataFirst = static_cast<float>(L[0].sum * kL + R[0].sum * kR);
    metrics.HeDataFirst = HeDataFirst;
    Set(heData1Text, LoadsInKg() ? load(static_cast<double>(zuo) * kL + static_cast<double>(you) * kR) : FormatF0(he));

    if (smoothUi3DCamera) smoothUi3DCamera->SetCylinder(zuo, you);

    if (HeDataFirst == 0.0f) {
        Set(zuoData2Text, "0");
        Set(youData2Text, "0");
        Set(heData2Text, "0");
    } else {
        Set(zuoData2Text, FormatF0(zuoLoad / HeDataFirst * 100.0f));
        Set(youData2Text, FormatF0(youLoad / HeDataFirst * 100.0f));
        Set(heData2Text, FormatF0(heLoad / HeDataFirst * 100.0f));
    }

    if (he <= 0.0f) he = 1.0f;
    if (heLoad <= 0.0f) heLoad = 1.0f;
    const float m = zuoLoad / heLoad;
    const float r = youLoad / heLoad;
    metrics.m = m;
    metrics.r = r;
    if (zuojiaoSlider) zuojiaoSlider->SetValue(m);
    if (youjiaoSlider) youjiaoSlider->SetValue(r);
    Set(zuojiaoSliderText, ShareText(m));
    Set(youjiaoSliderText, ShareText(r));

    Place(zuoPoint, {L[static_cast<std::size_t>(i)].posX, L[static_cast<std::size_t>(i)].posY});
    Place(youPoint, {R[static_cast<std::size_t>(i)].posX, R[static_cast<std::size_t>(i)].posY});

    Set(zuoToolTipText, FormatF2(zuo * kL));
    Set(youToolTipText, FormatF2(you * kR));
    Set(heToolTipText, LoadsInKg() ? FormatF2(zuo * kL + you * kR) : FormatF2(he));

    const float t = CentreShare(m, r);
    metrics.t = t;
    const float tc = std::clamp(t, 0.0f, 1.0f);
    const glm::vec3 P = WorldOf(zuoPoint);
    const glm::vec3 Q = WorldOf(youPoint);
    if (zhongxinPoint) zhongxinPoint->SetWorldPosition(BetweenFeet(P, Q, tc));

    if (smoothUi3DCamera && zuoPoint && youPoint)
        smoothUi3DCamera->SetPos(XY(zuoPoint->LocalPosition()), XY(youPoint->LocalPosition()), t);

    const float Y = pingjunjiangeToolTipY;
    // On the chart's axis (kg when calibrated): each marker at its load's height.
    Place(ToolTipZuoPoint, {0.0f, Y * zuoLoad});
    Place(ToolTipYouPoint, {0.0f, Y * youLoad});
    Place(ToolTipHePoint, {0.0f, Y * heLoad});

    if (tempZuo && tempYou && tempHe)
        trails_.Show(Helpers(), {zuopointLine.get(), youpointLine.get(), hepointLine.get()}, recordingGeneration_, L, R, i);

    Place(ToolTipLine, {pingjunjiangeToolTipX * static_cast<float>(i), 0.0f});

    // Pressure line: the direction from the left to the right centre of pressure against (10, 0).
    const glm::vec2 d = XY(Q) - XY(P);
    const glm::vec2 e{10.0f, 0.0f};
    const float norms = std::sqrt(glm::dot(d, d) * glm::dot(e, e));
    float angle = 0.0f;
    if (!(norms < 1e-15f)) angle = std::acos(std::clamp(glm::dot(d, e) / norms, -1.0f, 1.0f)) * 57.29578f;
    if (!(10.0f * d.y >= 0.0f)) angle = -angle;
    metrics.yalixian = angle;
    Set(yalixianText, FormatDegrees(angle));

    const float width = glm::distance(Q, P) / 10.0f;
    metrics.zhanweikuan = width;
    Set(zhanweikuanText, FormatF1(width) + "cm");
    return true;
}

void DataPanel::DrawPointLine() {
    // Uses the markers where they currently stand, so it draws the sample that ShowSample last
    // placed.
    if (!pointLine || !zuoPoint || !youPoint) return;
    pointLine->SetPoints({XY(zuoPoint->WorldPosition()), XY(youPoint->WorldPosition())});
    pointLine->Draw();
}

}  // namespace footstation
