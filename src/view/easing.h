#pragma once
// Easing towards a target: the critically damped spring step, with no speed limit.
//
//   ω = 2 / T (T at least 0.0001 s), k = ω Δt, decay = 1 / (1 + k + 0.48 k² + 0.235 k³)
//   change = current − target, temp = (velocity + ω change) Δt
//   velocity ← (velocity − ω temp) decay, result = target + (change + temp) decay
//
// A step that passes the target lands on it with the velocity 0. A frame of no time (Δt ≤ 0)
// changes nothing: the spring's landing rule would divide by it.

namespace footstation {

// `smoothTime` and `deltaTime` in seconds; updates `velocity` (units per second).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

// The same for angles in degrees: eases towards the target by the shortest way round, the
// difference brought into (−180, 180].
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime);

// target − current in (−180, 180] (degrees).
float DeltaAngle(float current, float target);

}  // namespace footstation
