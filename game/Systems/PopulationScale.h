#pragma once
// How crowded the city is: one factor over every population cap (the population zones'
// pedestrians, officers and gang members, the traffic zones' cars, the pursuit officers and
// police cars). Each system keeps its own cap and asks Scaled(cap) where it reads it, so the
// factor never changes what content or files hold.
//
// Units and invariants: the factor is finite and in [MinScale, MaxScale] (1 is the city as
// designed); Scaled rounds to the nearest whole number and never goes below 0 or above the
// int range. The stored setting ("PopulationScale" in the settings store) is read by Load;
// a value that is not a finite number in range is refused and 1 applies.
namespace game {

class PopulationScale {
public:
    static constexpr const char* SettingKey = "PopulationScale";
    static constexpr float MinScale = 0.0f;
    static constexpr float MaxScale = 8.0f;

    static float Get();
    // False (nothing changed) for a non-finite value; in-range clamping otherwise.
    static bool Set(float scale);
    // The factor from the settings store (1 when absent or refused).
    static void Load();
    // The factor into the settings store (written at its next flush).
    static void Store();
    static int Scaled(int cap);
    static void ResetDomainState();
};

}  // namespace game
