#include "game/Weapons/AmmoBoxRotate.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Random.h"
#include "engine/Core/Time.h"
#include "engine/Core/Transform.h"

namespace game {

namespace {
float Read(float v, float fallback, float lo, float hi) {
    return std::clamp(engine::IsFinite(v) ? v : fallback, lo, hi);
}
}  // namespace

void AmmoBoxRotate::Awake() {
    startLocal_ = GetTransform().LocalPosition();
    // Neighbouring pickups do not bob in step. A generator of its own: how pickups bob must not
    // shift the game's random sequence (the same seed plays the same game).
    static engine::Random looks(0xB0B);
    phaseOffset_ = looks.NextFloat01() * 10.0f;
}

void AmmoBoxRotate::OnDisable() { GetTransform().SetLocalPosition(startLocal_); }

void AmmoBoxRotate::Update() {
    const float dt = useUnscaledTime ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
    const double now = useUnscaledTime ? engine::Time::UnscaledTime() : engine::Time::GameTimeD();
    engine::Transform& t = GetTransform();
    const float speed = Read(rotationSpeedY, 20.0f, -3600.0f, 3600.0f);
    if (speed != 0.0f) t.SetLocalRotation(t.LocalRotation() * engine::AngleAxis(speed * dt, engine::Vec3(0, 1, 0)));
    const float amplitude = Read(bobAmplitude, 0.04f, 0.0f, 2.0f);
    const float frequency = Read(bobFrequency, 0.8f, 0.0f, 20.0f);
    // In double precision: game time grows without bound over a long session.
    const double phase = 2.0 * 3.14159265358979323846 * frequency * (now + phaseOffset_);
    t.SetLocalPosition(startLocal_ + engine::Vec3(0.0f, amplitude * static_cast<float>(std::sin(phase)), 0.0f));
}

}  // namespace game
