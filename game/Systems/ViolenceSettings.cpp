/*
 * Caches the blood setting in memory: both public accessors call Load first, which reads the store
 * only once until ResetDomainState.
 */
#include "game/Systems/ViolenceSettings.h"

#include "engine/Platform/SettingsStore.h"

namespace game {

namespace {

struct State {
    bool isLoaded = false;
    bool disableBlood = false;
};

State& S() {
    static State s;
    return s;
}

void Load() {
    State& s = S();
    if (s.isLoaded) return;
    // Only 1 counts as on; a missing key or a value such as 2 reads as off.
    s.disableBlood = engine::SettingsStore::Instance().GetInt(ViolenceSettings::DisableBloodKey, 0) == 1;
    s.isLoaded = true;
}

}  // namespace

bool ViolenceSettings::DisableBlood() {
    Load();
    return S().disableBlood;
}

void ViolenceSettings::SetDisableBlood(bool value) {
    Load();
    State& s = S();
    // An unchanged value skips the store write and flush.
    if (s.disableBlood == value) return;
    s.disableBlood = value;
    engine::SettingsStore& store = engine::SettingsStore::Instance();
    store.SetInt(DisableBloodKey, value ? 1 : 0);
    store.Flush();
}

void ViolenceSettings::ResetDomainState() { S() = State{}; }

}  // namespace game
