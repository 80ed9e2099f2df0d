#pragma once
// The 32 physics layers: names, masks and the process-wide collision matrix. An object's layer
// (Object::Layer, 0-31) decides which queries see its colliders (a mask holds bit 1 << layer) and
// which other layers its colliders touch (the matrix, symmetric, all pairs on at start).
// Layer 0 is "Default" and layer 2 "IgnoreRaycast" (left out of the default query mask); the
// content names the rest. Masks are plain ints so tuning fields can hold them.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
public:
    static constexpr int LayerCount = 32;
    static constexpr int DefaultLayer = 0;
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr int AllLayers = ~0;
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);

    // -1 for an unknown or empty name.
    static int NameToLayer(std::string_view name);
    // Empty for an unnamed layer or one outside 0-31.
    static std::string LayerToName(int layer);
    // Bits of every named layer in the list; unknown names are skipped.
    static int GetMask(std::initializer_list<std::string_view> names);
    // Names a layer (an empty name clears it); false for a layer outside 0-31.
    static bool SetLayerName(int layer, std::string_view name);
    static bool Contains(int mask, int layer) {
        return layer >= 0 && layer < LayerCount && (static_cast<unsigned>(mask) >> layer) & 1u;
    }

    // Back to the two built-in names.
    static void ResetNames();
};

}  // namespace engine
