#pragma once
// The HUD's pictures, drawn at run time (the game ships no image files): bar icons, wanted
// stars, faction icons, the vehicle icon and an icon for each weapon. Each is painted once from signed
// distance shapes with a dark outline, so it stays readable over a bright street, and shared.
#include <memory>

namespace engine {
class Sprite;
}

namespace content {

struct HudSprites {
    std::shared_ptr<engine::Sprite> heart;         // health
    std::shared_ptr<engine::Sprite> shield;        // armor
    std::shared_ptr<engine::Sprite> starActive;    // a lit wanted star
    std::shared_ptr<engine::Sprite> starInactive;  // an unlit one
    std::shared_ptr<engine::Sprite> copBadge;      // the Police faction
    std::shared_ptr<engine::Sprite> gangSkull;     // the Gang faction
    std::shared_ptr<engine::Sprite> car;           // vehicle health
    // The weapon icons, 2:1 pictures of each weapon seen from the side.
    std::shared_ptr<engine::Sprite> fists;
    std::shared_ptr<engine::Sprite> bat;
    std::shared_ptr<engine::Sprite> pistol;
    std::shared_ptr<engine::Sprite> shotgun;
    std::shared_ptr<engine::Sprite> tommyGun;
};

// Painted on first use.
const HudSprites& GetHudSprites();

// The game's icon (a lit wanted star over the harbour's skyline on a rounded night-blue
// square), painted at `size` x `size` pixels with the HUD's painter; the build draws it at
// several sizes for the desktop.
std::shared_ptr<engine::Sprite> PaintAppIcon(int size);

}  // namespace content
