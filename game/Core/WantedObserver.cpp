/*
 * Keeps a list of observers it does not own; each must be removed before it is destroyed.
 */
#include "game/Core/WantedObserver.h"

#include <algorithm>

namespace game {

void WantedObserverRegistry::Add(IWantedObserver* observer) {
    if (!observer) return;
    // A repeated Add keeps one entry.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void WantedObserverRegistry::Remove(IWantedObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace game
