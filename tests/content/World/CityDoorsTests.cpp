// The doors and signs of the real city: a shop door blocks the way until E opens it, then lets
// the player in; the signs read in the chosen language and only where they can be seen.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/Localization/Translations.h"
#include "content/World/CityBuilder.h"
#include "content/World/CityLayout.h"
#include "engine/Core/Console.h"
#include "engine/Core/SceneManager.h"
#include "game/Interaction/DoorInteractable.h"
#include "game/Player/PlayerInteractor.h"
#include "game/Localization/LocalizationConfig.h"
#include "game/Localization/LocalizationService.h"
#include "game/Player/PlayerState.h"
#include "game/World/WorldSign.h"
#include "support/QueuedInput.h"
#include "support/WorldFixture.h"

namespace {

using content::CityLayout;
using engine::Vec3;

// Plays the loaded city as a person would: key presses move the player and open the door, console
// teleports place them, and stepped frames let the world react before each check. Set-up finds the
// player and their interactor once for the tests to share. The layout supplies the planned hinge,
// yaw and width of a door, and the scene object of the same name supplies the live one, so plan
// and result can be compared. Steps must run between an action that takes time and the check on
// it.
class CityDoors : public testing_support::WithInput<testing_support::WorldFixture> {
protected:
    // The base set-up comes first because the search needs a loaded scene. GoogleTest skips the
    // test body after a fatal failure here, which lets the tests use both pointers unchecked.
    void SetUp() override {
        WithInput::SetUp();
        player = engine::SceneManager::Active().FindObjectOfType<game::PlayerState>();
        ASSERT_NE(player, nullptr);
        interactor = player->GetComponent<game::PlayerInteractor>();
        ASSERT_NE(interactor, nullptr);
    }

    // The release is sent only after the stepped time, so W stays down for the whole span. The
    // last step runs a frame with the key up, before anything is measured.
    void Walk(float seconds) {
        Press(engine::Key::W);
        DeliverInput();
        StepSeconds(seconds);
        Release(engine::Key::W);
        DeliverInput();
        Step();
    }
    // How far the player stands inside the building, past its facade (negative: outside).
    float DepthInside(const content::DoorData& door) const {
        // The inward direction is horizontal, so height and sideways offset drop out of the dot
        // product. With yaw 0, a hinge at z = 10 and the player at z = 8.5, the depth is -1.5.
        const Vec3 inward = engine::Euler(0, door.yaw, 0) * Vec3(0, 0, 1);
        return glm::dot(player->GetTransform().Position() - door.hinge, inward);
    }
    const content::DoorData& DoorOf(const std::string& name) const {
        for (const content::DoorData& d : content::SharedCityLayout()->doors) {
            if (d.name == name) return d;
        }
        // A reference has to be returned even for an unknown name, so the test is marked as failed
        // and the first door is handed back.
        ADD_FAILURE() << "no door " << name;
        return content::SharedCityLayout()->doors.front();
    }
    game::DoorInteractable* DoorObject(const std::string& name) const {
        engine::Object* o = engine::SceneManager::Active().FindObject(name);
        return o ? o->GetComponent<game::DoorInteractable>() : nullptr;
    }

    game::PlayerState* player = nullptr;
    game::PlayerInteractor* interactor = nullptr;
};

TEST_F(CityDoors, AShopDoorBlocksTheWayUntilEOpensItThenLetsThePlayerIn) {
    const content::DoorData& data = DoorOf("Door_GunShop");
    game::DoorInteractable* door = DoorObject("Door_GunShop");
    ASSERT_NE(door, nullptr);
    // The reply must name the target, otherwise the walk below would start from the wrong place.
    const std::string answer = engine::Console::Execute("teleport GunShopDoor");
    ASSERT_NE(answer.find("GunShopDoor"), std::string::npos) << answer;
    Step(3);
    EXPECT_EQ(interactor->CurrentPrompt(), "Open Door");
    EXPECT_EQ(interactor->Current(), static_cast<game::IInteractable*>(door));

    // Shut, the leaf is a wall.
    Walk(1.5f);
    // The hinge line is depth zero, so a player who pushed against the shut leaf for 1.5 s must
    // still be on the negative side.
    EXPECT_LT(DepthInside(data), 0.0f);
    EXPECT_FALSE(door->IsOpen());

    Tap(engine::Key::E);
    EXPECT_TRUE(door->IsOpen());
    // The door counts as open straight after the tap, while the leaf still needs time to swing;
    // the angle means something only once it has stopped.
    StepSeconds(1.5f);
    EXPECT_FALSE(door->IsMoving());
    EXPECT_NEAR(engine::QuatAngle(door->GetTransform().LocalRotation(), door->ClosedRotation()), 90.0f, 0.5f);
    // It swung into the room, away from the player.
    const Vec3 leafEnd = door->GetTransform().TransformPoint({data.width, 0, 0});
    // The angle check above has no sign and would accept a swing either way. This one settles the
    // side: a leaf 1 m wide must reach more than 0.9 m into the room.
    EXPECT_GT(glm::dot(leafEnd - data.hinge, engine::Euler(0, data.yaw, 0) * Vec3(0, 0, 1)), data.width * 0.9f);

    Walk(2.0f);
    EXPECT_GT(DepthInside(data), 1.5f);
}

TEST_F(CityDoors, EveryPublicBuildingHasADoorAndTheSignsReadInTheChosenLanguage) {
    const CityLayout& city = *content::SharedCityLayout();
    std::set<std::string> doors, signs;
    for (const content::DoorData& d : city.doors) {
        doors.insert(d.name);
        EXPECT_NE(DoorObject(d.name), nullptr) << d.name;
        // Dropping the five characters of "Door_" turns "Door_GunShop" into "GunShop", and the
        // suffix makes "GunShopDoor", the point in front of that door.
        EXPECT_NE(city.FindPoint(d.name.substr(5) + "Door"), nullptr) << d.name;
    }
    // Comparing whole sets fails on an extra name as well as on a missing one.
    EXPECT_EQ(doors, (std::set<std::string>{"Door_ArmorShop", "Door_Clinic", "Door_GunShop", "Door_Hospital",
                                            "Door_Pharmacy", "Door_PoliceStation", "Door_Safehouse"}));
    for (const content::SignData& s : city.signs) signs.insert(s.text);
    EXPECT_EQ(signs, (std::set<std::string>{"Armor Shop", "Clinic", "Gang Hangout", "Gun Shop", "Hospital",
                                            "Pharmacy", "Police"}));

    // Matches the source text, which is also the key of the translation lookup below, and not the
    // text on show, which changes with the language.
    auto findSign = [](const std::string& text) -> game::WorldSign* {
        for (game::WorldSign* s : engine::SceneManager::Active().FindObjectsOfType<game::WorldSign>()) {
            if (s->text == text) return s;
        }
        return nullptr;
    };
    game::WorldSign* gunShop = findSign("Gun Shop");
    ASSERT_NE(gunShop, nullptr);
    // In front of the shop the sign shows; inside, at the counter, the wall hides it.
    engine::Console::Execute("teleport GunShopDoor");
    Step(2);
    EXPECT_TRUE(gunShop->IsShown());
    EXPECT_EQ(gunShop->ShownText(), "Gun Shop");
    engine::Console::Execute("teleport Shop_Weapons");
    Step(2);
    EXPECT_FALSE(gunShop->IsShown());

    // Every sign has its Russian text, and switches to it with the language.
    game::LocalizationService::Initialize(content::GameTranslations());
    for (const std::string& text : signs) {
        std::string russian;
        EXPECT_TRUE(content::GameTranslations()->TryGetRussian(text, russian)) << text;
    }
    // No frame is stepped between the switch and the checks, so sign and prompt must follow the
    // language at once, even though the sign is still hidden from the counter.
    game::LocalizationService::SetLanguage(game::GameLanguage::Russian, false);
    EXPECT_EQ(gunShop->ShownText(), "Оружейный магазин");
    EXPECT_EQ(DoorObject("Door_GunShop")->GetPrompt(), "Открыть дверь");
    game::LocalizationService::SetLanguage(game::GameLanguage::English, false);
    EXPECT_EQ(gunShop->ShownText(), "Gun Shop");
}

}  // namespace
