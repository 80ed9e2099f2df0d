/*
 * Builds a small scene for tests that need a live game::HUDController and keeps pointers to its
 * parts for the checks. SetUp makes the sprites; the test then calls Build with its Options, which
 * creates the tree under an inactive object, adds the controller near the end, fills the fields
 * set by hand and only then switches the object on. The money text, stars, arrest bar, vehicle
 * panel and crosshair are created under their names but not assigned to the controller.
 */
#pragma once
// A small HUD for tests: a canvas "HUD" holding (optionally under "HUDRoot") the named elements
// the controller looks up, plus bars, icons and weapon lines assigned to its fields. The vehicle
// elements sit in an inactive panel, so they must be found among inactive objects.
#include <memory>
#include <string>

#include "support/SceneFixture.h"

#include "engine/Core/Log.h"
#include "engine/Platform/Resources.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"
#include "engine/UI/UiScreen.h"
#include "game/UI/HUDController.h"

namespace testing_support {

class HudFixture : public SceneFixture {
protected:
    struct Options {
        bool withRoot = true;        // a "HUDRoot" holding the gameplay elements
        bool withArrestText = true;  // an "ArrestProgressText" of the content's own
        bool hideCrosshair = false;  // the crosshair starts hidden in the scene
    };

    // The base scene comes first. Resources and the screen are global state, so they are reset
    // here to keep what an earlier test left from reaching the HUD.
    void SetUp() override {
        SceneFixture::SetUp();
        engine::Resources::ResetForTests();
        engine::UiScreen::Reset();
        activeStar = MakeSprite();
        inactiveStar = MakeSprite();
        copSprite = MakeSprite();
        gangSprite = MakeSprite();
    }
    // Takes the scene down before the resources it may have used, the reverse of the order in
    // SetUp.
    void TearDown() override {
        SceneFixture::TearDown();
        engine::Resources::ResetForTests();
    }

    // The sprites look the same, so a test tells them apart by pointer and not by their pixels.
    static std::shared_ptr<engine::Sprite> MakeSprite() {
        return engine::Sprite::Create(engine::Texture2D::Create(2, 2, engine::Color::White));
    }

    // Gives the element a size of 100 x 40, so bars and texts do not start with an empty
    // rectangle.
    engine::RectTransform& Ui(const std::string& name, engine::Transform& parent) {
        engine::RectTransform& rt = engine::CreateUiObject(name, &parent);
        rt.SetSizeDelta({100.0f, 40.0f});
        return rt;
    }
    engine::Text* TextAt(const std::string& name, engine::Transform& parent) {
        return Ui(name, parent).GetObject().AddComponent<engine::Text>();
    }
    engine::UiImage* ImageAt(const std::string& name, engine::Transform& parent) {
        return Ui(name, parent).GetObject().AddComponent<engine::UiImage>();
    }

    // Call it once per test: a second call would make another "HUD" and overwrite the pointers to
    // the first.
    game::HUDController* Build(Options options) {
        hudObject = Create("HUD");
        // Kept inactive until the tree is complete and the fields are set, so whatever the
        // controller does on becoming active finds them in place.
        hudObject->SetActive(false);
        engine::EnsureRectTransform(*hudObject);
        hudObject->AddComponent<engine::Canvas>();
        engine::Transform& hudT = hudObject->GetTransform();
        engine::Transform* parent = &hudT;
        // Without the root the gameplay elements hang directly under "HUD" and `root` stays null,
        // so a test must not follow it then.
        if (options.withRoot) {
            root = &Ui("HUDRoot", hudT).GetObject();
            parent = &root->GetTransform();
        }
        money = TextAt("moneyText", *parent);
        health = ImageAt("HealthBack", *parent);
        healthFill = ImageAt("HealthFill", health->GetTransform());
        healthIcon = ImageAt("HealthIcon", *parent);
        armor = ImageAt("ArmorBack", *parent);
        armorFill = ImageAt("ArmorFill", armor->GetTransform());
        armorIcon = ImageAt("ArmorIcon", *parent);
        interact = TextAt("Interact", *parent);
        weaponName = TextAt("WeaponName", *parent);
        weaponIcon = ImageAt("WeaponIcon", *parent);
        ammo = TextAt("Ammo", *parent);
        factionIcon = ImageAt("FractionImage", *parent);
        engine::Transform& stars = Ui("Stars", *parent).GetTransform();
        for (int i = 0; i < 4; ++i) {
            star[i] = ImageAt(engine::Str("WantedStar{}", i + 1), stars);
            // The scene starts with one lit star and three unlit ones, which gives the controller
            // an example of both sprites. The names count from 1 while the array counts from 0.
            star[i]->sprite = i == 0 ? activeStar : inactiveStar;
            star[i]->color = engine::Color{1.0f, 0.8f, 0.2f, 1.0f};
        }
        arrestBack = ImageAt("ArrestBarBack", *parent);
        arrestFill = ImageAt("ArrestBarFill", arrestBack->GetTransform());
        engine::Object& vehicle = Ui("VehiclePanel", *parent).GetObject();
        vehicle.SetActive(false);
        speed = TextAt("VehicleSpeedText", vehicle.GetTransform());
        speedLabel = TextAt("VehicleSpeedLabel", vehicle.GetTransform());
        gearD = TextAt("VehicleGearD", vehicle.GetTransform());
        gearN = TextAt("VehicleGearN", vehicle.GetTransform());
        gearR = TextAt("VehicleGearR", vehicle.GetTransform());
        vehicleBack = ImageAt("VehicleHealthBarBack", vehicle.GetTransform());
        vehicleFill = ImageAt("HealthBarFill", vehicleBack->GetTransform());
        vehicleIcon = ImageAt("vehicleHealthIcon", vehicle.GetTransform());

        // The crosshair and the arrest text hang under "HUD" itself, so hiding "HUDRoot" does not
        // hide them.
        crosshair = &Ui("Crosshair", hudT).GetObject();
        crosshair->SetActive(!options.hideCrosshair);
        // With the option off `arrestText` stays null and the scene holds no element of that name.
        if (options.withArrestText) arrestText = TextAt("ArrestProgressText", hudT);

        auto* hud = hudObject->AddComponent<game::HUDController>();
        hud->Vitals().healthBarBack = health;
        hud->Vitals().healthBarFill = healthFill;
        hud->Vitals().healthIconImage = healthIcon;
        hud->Vitals().armorBarBack = armor;
        hud->Vitals().armorBarFill = armorFill;
        hud->Vitals().armorIconImage = armorIcon;
        hud->Status().interactText = interact;
        hud->Weapon().weaponNameText = weaponName;
        hud->Weapon().weaponIconImage = weaponIcon;
        hud->Weapon().ammoText = ammo;
        hud->Status().factionCopSprite = copSprite;
        hud->Status().factionGangsterSprite = gangSprite;
        hudObject->SetActive(true);
        return hud;
    }

    // Reads the object's own flag and not its parents', so an element under the inactive vehicle
    // panel can still count as shown. A null component counts as hidden.
    static bool Shown(const engine::Component* c) { return c && c->GetObject().ActiveSelf(); }

    // Plain pointers into the scene, null until Build has run and not to be used after TearDown.
    engine::Object* hudObject = nullptr;
    engine::Object* root = nullptr;
    engine::Object* crosshair = nullptr;
    engine::Text *money = nullptr, *interact = nullptr, *weaponName = nullptr, *ammo = nullptr, *arrestText = nullptr;
    engine::Text *speed = nullptr, *speedLabel = nullptr, *gearD = nullptr, *gearN = nullptr, *gearR = nullptr;
    engine::UiImage *health = nullptr, *healthFill = nullptr, *healthIcon = nullptr;
    engine::UiImage *armor = nullptr, *armorFill = nullptr, *armorIcon = nullptr;
    engine::UiImage *weaponIcon = nullptr, *factionIcon = nullptr, *arrestBack = nullptr, *arrestFill = nullptr;
    engine::UiImage *vehicleBack = nullptr, *vehicleFill = nullptr, *vehicleIcon = nullptr;
    engine::UiImage* star[4] = {};
    // Shared ownership keeps the sprites alive for comparison even if the HUD swaps them out of
    // its images.
    std::shared_ptr<engine::Sprite> activeStar, inactiveStar, copSprite, gangSprite;
};

}  // namespace testing_support
