#pragma once
// Text shown at a point in the world (names over heads, prompts on doors). The renderer does
// not draw text itself: it keeps the list of labels, and the UI module, which owns fonts,
// draws them in its overlay by projecting WorldPosition() through Camera::Main() (labels
// behind the camera or beyond maxDistance are skipped). fontSize is in pixels.
#include <string>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Math.h"

namespace engine {

namespace detail {
template <typename T>
class SlotList;
}

class WorldLabel : public Component {
public:
    std::string text;
    Color color = Color::White;
    float fontSize = 18.0f;
    Vec3 offset{0.0f, 0.0f, 0.0f};  // from the object's position, world axes
    float maxDistance = 40.0f;

    void OnEnable() override;
    void OnDisable() override;

    Vec3 WorldPosition() const;
    // Enabled labels of the active and persistent scenes.
    static std::vector<WorldLabel*> All();

private:
    friend class detail::SlotList<WorldLabel>;
    int renderSlot_ = -1;
};

}  // namespace engine
