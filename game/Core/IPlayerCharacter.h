#pragma once
// The player as the folders below game/Player see him. Found with GetComponent on his object,
// it marks that object as the player (a weapon's holder, a fall-damage owner, the viewer of
// effects) and says whether his mode lets him use weapons. PlayerState implements it.
namespace game {

class IPlayerCharacter {
public:
    virtual ~IPlayerCharacter() = default;
    virtual bool CanUseWeapons() const = 0;
};

}  // namespace game
