/*
 * Keeps one process-wide table of 32 layer names, and turns names into indices and masks by
 * searching it from layer 0 up. Renaming affects later lookups but not masks already built, since
 * a mask holds only bits.
 */
#include "engine/Physics/LayerMask.h"

#include <array>

namespace engine {
namespace {

std::array<std::string, LayerMask::LayerCount> MakeDefaultNames() {
    std::array<std::string, LayerMask::LayerCount> names;
    names[LayerMask::DefaultLayer] = "Default";
    names[LayerMask::IgnoreRaycastLayer] = "IgnoreRaycast";
    return names;
}

std::array<std::string, LayerMask::LayerCount>& Names() {
    static std::array<std::string, LayerMask::LayerCount> names = MakeDefaultNames();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this test an empty name would match one of
    // them.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < LayerCount; ++i) {
        if (names[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= LayerCount) return {};
    return Names()[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    for (std::string_view n : names) {
        int layer = NameToLayer(n);
        // Unsigned, so layer 31 can be shifted; "Default" and "IgnoreRaycast" give 1 | 4 = 5.
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

bool LayerMask::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= LayerCount) return false;
    Names()[static_cast<size_t>(layer)] = std::string(name);
    return true;
}

void LayerMask::ResetNames() { Names() = MakeDefaultNames(); }

}  // namespace engine
