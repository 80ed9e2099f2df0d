#pragma once
// The player's blood toggle: "DisableBlood" in the settings store (an integer, 1 turns blood
// effects off). It is read from the store on first use and then answered from memory; a
// change is stored and flushed at once. Blood marks, blood drops and blood-type impact effects
// ask DisableBlood before they appear.
namespace game {

class ViolenceSettings {
public:
    static constexpr const char* DisableBloodKey = "DisableBlood";

    static bool DisableBlood();
    static void SetDisableBlood(bool value);
    // Forgets the loaded value, so the next read goes to the store again (tests, a new store).
    static void ResetDomainState();
};

}  // namespace game
