#include "content/Systems/WantedContent.h"

#include <memory>

#include "game/Systems/Wanted/WantedSystem.h"

namespace content {

using game::CrimeType;
using game::WantedLevel;

game::WantedProfilePtr MakeWantedProfile() {
    auto p = std::make_shared<game::WantedProfile>();
    p->rules = {
        {CrimeType::MeleeHit, WantedLevel::Arrest},
        {CrimeType::Gunshot, WantedLevel::Arrest},
        {CrimeType::GunshotHit, WantedLevel::Arrest},
        {CrimeType::VehicleHit, WantedLevel::Arrest},
        {CrimeType::MeleeHitCopVisible, WantedLevel::Arrest},
        {CrimeType::VehicleTheftCopVisible, WantedLevel::Arrest},
        {CrimeType::VehicleKill, WantedLevel::Eliminate},
        {CrimeType::NpcKill, WantedLevel::Eliminate},
    };
    return p;
}

game::WantedSystem* AddWantedSystem(engine::Scene& scene) {
    engine::Object* o = scene.CreateObject("WantedSystem");
    auto* w = o->AddComponent<game::WantedSystem>();
    w->profile = MakeWantedProfile();
    return w;
}

}  // namespace content
