/*
 * Eases a number or an angle towards a target, the caller keeping the velocity between calls; the
 * angle version swaps its target for the nearest equivalent and uses the same spring.
 */
#include "view/easing.h"

#include <algorithm>
#include <cmath>

namespace footstation {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float k = omega * deltaTime;
    // Approximates exp(−k): for k = 1 both are about 0.368.
    const float decay = 1.0f / (1.0f + k + 0.48f * k * k + 0.235f * k * k * k);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float result = target + (change + temp) * decay;
    // Passed (or reached) the target from either side: land on it.
    if ((target - current > 0.0f) == (result > target)) {
        result = target;
        velocity = 0.0f;
    }
    return result;
}

float DeltaAngle(float current, float target) {
    const float t = target - current;
    // From 350 to 10, −340 becomes 20; from 10 to 350, 340 becomes −20 below.
    float d = std::clamp(t - std::floor(t / 360.0f) * 360.0f, 0.0f, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // The result is not wrapped: from 350 to 10 it aims at 370.
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, deltaTime);
}

}  // namespace footstation
