#pragma once
// The base of every NPC brain's behaviour tuning (officers, gang members, pedestrians each have
// their own subtype). A brain given a behaviour profile of another subtype treats it as missing
// and stays inactive, so a profile mix-up in the content switches the brain off instead of
// misreading fields.
#include <memory>
#include <string>

namespace game {

class NpcBehaviorProfile {
public:
    virtual ~NpcBehaviorProfile() = default;
    std::string name = "NpcBehaviorProfile";
};

using NpcBehaviorProfilePtr = std::shared_ptr<const NpcBehaviorProfile>;

}  // namespace game
