/*
 * Decides a vehicle's faction from a marker on it or its parents, and falls back to the words in
 * its name. A marker wins even when it says Civilian, because the name is read only when none is
 * found.
 */
#include "game/Vehicles/VehicleFactionMarker.h"

#include <cctype>
#include <string>

#include "engine/Core/Object.h"

namespace game {

const VehicleFactionMarker* VehicleFactionMarker::Find(const engine::Object& object) {
    return object.GetComponentInParent<VehicleFactionMarker>(true);
}

NpcFaction VehicleFactionMarker::ResolveVehicleFaction(const engine::Object* vehicleRoot) {
    if (!vehicleRoot) return NpcFaction::Civilian;
    if (const VehicleFactionMarker* marker = Find(*vehicleRoot)) return marker->faction;
    return FactionFromName(vehicleRoot->Name());
}

NpcFaction VehicleFactionMarker::FactionFromName(std::string_view name) {
    bool police = false;
    bool gang = false;
    std::string word;
    // Compares whole words, so "policeman" matches nothing.
    auto endWord = [&] {
        if (word == "police" || word == "cop") police = true;
        if (word == "gang") gang = true;
        word.clear();
    };
    unsigned char previous = 0;
    for (const char ch : name) {
        // The character tests are undefined for negative values, which a plain char can hold.
        const auto c = static_cast<unsigned char>(ch);
        // Camel case starts a word too: "PoliceCar" is "police" and "car".
        if (std::isupper(c) && std::islower(previous)) endWord();
        previous = c;
        if (std::isalpha(c)) {
            word.push_back(static_cast<char>(std::tolower(c)));
        } else {
            endWord();
        }
    }
    // The last word has no separator after it, so it is closed here.
    endWord();
    if (police) return NpcFaction::Police;
    return gang ? NpcFaction::Gang : NpcFaction::Civilian;
}

}  // namespace game
