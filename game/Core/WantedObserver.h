#pragma once
// What the wanted system needs from anything that watches for crimes (police officers on foot,
// later pursuit cars): whether it is alive, where it stands and looks, how far and wide it sees
// and what blocks its view. Observers join the scene's WantedObserverRegistry in OnEnable and
// leave it in OnDisable, so the sight checks never search the scene.
#include <vector>

#include "engine/Core/Scene.h"
#include "engine/Core/Transform.h"

namespace game {

class IWantedObserver {
public:
    virtual ~IWantedObserver() = default;
    virtual bool IsObserverAlive() const = 0;
    // Position (feet) and facing of the observer; its hierarchy never blocks its own view.
    virtual const engine::Transform& ObserverTransform() const = 0;
    virtual float ViewDistance() const = 0;
    virtual float ViewAngle() const = 0;  // full cone angle in degrees
    virtual int LosMask() const = 0;      // 0: all layers
    virtual bool IsChasingPlayer() const { return false; }
    // The player's wanted level was cleared: drop the chase.
    virtual void ResetWantedState() {}
};

class WantedObserverRegistry : public engine::SceneSystem {
public:
    void Add(IWantedObserver* observer);
    void Remove(IWantedObserver* observer);
    const std::vector<IWantedObserver*>& Observers() const { return observers_; }

private:
    std::vector<IWantedObserver*> observers_;
};

}  // namespace game
