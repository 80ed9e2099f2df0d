#pragma once
// A character that notices being struck itself, not only the noise around it: a weapon whose
// shot or blow lands on one raises an Attack stimulus at the point of the hit (pedestrians flee
// from it). Found with GetComponentInParent on the struck collider; PedestrianController
// implements it.
namespace game {

class IHitStimulusTarget {
public:
    virtual ~IHitStimulusTarget() = default;
};

}  // namespace game
