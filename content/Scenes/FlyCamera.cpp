/*
 * Flies a camera from keyboard and mouse, keeping yaw and pitch as its own state and rebuilding
 * the rotation from them each frame with no roll. SetView and Start both bring these angles in
 * line with the transform; Update then applies the look first and moves along the new direction.
 */
#include "content/Scenes/FlyCamera.h"

#include <algorithm>

#include "content/World/CityBuilder.h"
#include "engine/Core/Object.h"
#include "engine/Core/Time.h"
#include "engine/Input/Input.h"

namespace content {

using engine::Input;
using engine::Key;
using engine::Vec3;

void FlyCamera::SetView(const Vec3& position, float yaw, float pitch) {
    // One bad number would stay in the angles or position and spoil later frames, so the whole
    // pose is refused.
    if (!engine::IsFinite(position) || !engine::IsFinite(yaw) || !engine::IsFinite(pitch)) return;
    yaw_ = yaw;
    // Stopping short of 90 degrees keeps the view from tipping over the vertical.
    pitch_ = engine::Clamp(pitch, -89.0f, 89.0f);
    GetTransform().SetPositionAndRotation(position, engine::Euler(pitch_, yaw_, 0));
}

void FlyCamera::Start() {
    engine::Vec3 e = engine::QuatToEuler(GetTransform().Rotation());
    yaw_ = e.y;
    // Brings the angle into the signed range the pitch clamp expects: 350 becomes -10, a slight
    // look upwards.
    pitch_ = e.x > 180.0f ? e.x - 360.0f : e.x;
}

void FlyCamera::Update() {
    float dt = engine::Time::UnscaledDeltaTime();
    if (Input::GetKeyDown(Key::L)) Input::SetCursorLocked(!Input::CursorLocked());
    if (Input::GetKeyDown(Key::Escape)) Input::SetCursorLocked(false);
    if (Input::CursorLocked() || Input::GetMouseButton(engine::MouseButton::Right)) {
        float look = engine::Clamp(engine::IsFinite(lookSpeed) ? lookSpeed : 2.0f, 0.0f, 20.0f);
        yaw_ += Input::GetAxis("Mouse X") * look;
        pitch_ = engine::Clamp(pitch_ - Input::GetAxis("Mouse Y") * look, -89.0f, 89.0f);
    }
    engine::Quat rot = engine::Euler(pitch_, yaw_, 0);
    // Forward includes the pitch, so flying ahead while looking up also climbs. The up and down
    // keys below act on the world's vertical instead.
    Vec3 move = engine::Forward(rot) * Input::GetAxis("Vertical") + engine::Right(rot) * Input::GetAxis("Horizontal");
    if (Input::GetKey(Key::E) || Input::GetKey(Key::Space)) move.y += 1;
    if (Input::GetKey(Key::Q) || Input::GetKey(Key::LeftControl)) move.y -= 1;
    // Keeps diagonals from being faster: forward plus right has length 1.41 and is cut to 1, while
    // smaller axis values pass unchanged.
    move = engine::ClampMagnitude(move, 1.0f);
    float v = std::max(0.0f, engine::IsFinite(speed) ? speed : 10.0f);
    // With the defaults, 10 * 5 = 50 m/s. A multiplier below 1 counts as 1, so Shift never slows
    // the camera.
    if (Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift)) v *= std::max(1.0f, fastMultiplier);
    Vec3 p = GetTransform().Position() + move * v * dt;
    // The floor applies only where a city with a layout exists; elsewhere the camera may go to any
    // height.
    if (CityRoot* city = CityRoot::Find(); city && city->layout) {
        float floor = city->layout->GroundHeight({p.x, p.z}) + std::max(0.0f, minHeightAboveGround);
        p.y = std::max(p.y, floor);
    }
    GetTransform().SetPositionAndRotation(p, rot);
}

}  // namespace content
