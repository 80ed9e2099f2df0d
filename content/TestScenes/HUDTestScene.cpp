/*
 * Paints a street into a texture, shows it on a low-sorted canvas and lays the real HUD and a
 * modal dialog over it. A director component fills the HUD with fixed values when it starts, then
 * walks a timed list of steps that raise notifications on the bus and finally open the dialog. It
 * reaches the HUD and the dialog through references that the builder sets after creating all
 * three. The picture's random numbers have a fixed seed, so the street does not change from run to
 * run.
 */
#include "content/TestScenes/HUDTestScene.h"

#include <cmath>
#include <functional>
#include <vector>

#include "content/UI/DialogTemplate.h"
#include "content/UI/HudSprites.h"
#include "content/UI/WorldHud.h"
#include "engine/Core/Component.h"
#include "engine/Core/Random.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/Core/Time.h"
#include "engine/Rendering/Camera.h"
#include "engine/Rendering/Sprite.h"
#include "engine/Rendering/Texture2D.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasScaler.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/UiImage.h"
#include "game/UI/Common/ModalDialog.h"
#include "game/UI/HUDController.h"
#include "game/UI/Notifications/UserNotificationBus.h"

namespace content {
namespace {

using engine::Color;

// A street at dusk seen from the pavement: sky, two rows of buildings with lit windows, the
// road running away to the horizon.
std::shared_ptr<engine::Sprite> StreetPicture() {
    // Rows count upwards from the bottom of the picture: the sky is drawn from row 150 up and the
    // ground below it.
    const int w = 640, h = 360, horizon = 150;
    auto tex = engine::Texture2D::Create(w, h, Color::Black);
    tex->name = "HUDTest street";
    engine::Random random(7);
    for (int y = 0; y < h; ++y) {
        // Runs from 0 at the horizon to nearly 1 at the top row. It is negative below the horizon,
        // where the sky colour is not used.
        float t = static_cast<float>(y - horizon) / static_cast<float>(h - horizon);
        Color sky = Color::Lerp(Color{0.95f, 0.72f, 0.5f, 1.0f}, Color{0.28f, 0.42f, 0.68f, 1.0f}, t);
        for (int x = 0; x < w; ++x) tex->SetPixel(x, y, y >= horizon ? sky : Color{0.22f, 0.22f, 0.24f, 1.0f});
    }
    // Buildings: boxes whose height falls towards the vanishing point in the middle.
    for (int side = 0; side < 2; ++side) {
        int x = 0;
        // Each side is filled from its outer edge inwards and stops 40 pixels short of the middle,
        // which leaves open sky above the vanishing point.
        while (x < w / 2 - 40) {
            int bw = random.Range(40, 90);
            // 1 at the picture's edge, falling to 0 at the middle. A building at x = 160 has 0.5,
            // so a draw of 100 gives a top of 150 + (60 + 100) * 0.5 + 10 = 240.
            float nearness = 1.0f - static_cast<float>(x) / (w / 2.0f);
            int top = horizon + static_cast<int>((60 + random.Range(0, 120)) * nearness) + 10;
            Color wall = Color::Lerp(Color{0.25f, 0.22f, 0.24f, 1.0f}, Color{0.5f, 0.42f, 0.38f, 1.0f}, random.NextFloat01());
            // Walls start 20 rows below the horizon so that no strip of ground shows under them;
            // the road, painted later, covers the part in its way.
            for (int yy = horizon - 20; yy < std::min(top, h); ++yy) {
                for (int xx = x; xx < x + bw && xx < w / 2 - 40; ++xx) {
                    // The second side is mirrored by column only. Its sizes and colours come from
                    // further draws, so it is not a copy of the first.
                    int px = side == 0 ? xx : w - 1 - xx;
                    bool window = (xx - x) % 14 > 5 && (yy - horizon) % 18 > 8 && yy > horizon + 4;
                    // Lit or dark per window, not per pixel.
                    unsigned cell = static_cast<unsigned>((xx - x) / 14) * 73856093u ^
                                    static_cast<unsigned>(yy / 18) * 19349663u ^ static_cast<unsigned>(x) * 83492791u;
                    bool lit = (cell >> 3) % 5 < 3;
                    Color c = window ? (lit ? Color{1.0f, 0.85f, 0.5f, 1.0f} : Color{0.15f, 0.16f, 0.2f, 1.0f}) : wall;
                    tex->SetPixel(px, yy, c);
                }
            }
            x += bw + random.Range(2, 8);
        }
    }
    // The road: a grey wedge to the horizon with a dashed centre line.
    for (int y = 0; y < horizon; ++y) {
        // Half the road's width in pixels: 400 at the bottom row, wider than the picture's half of
        // 320, and about 42 just under the horizon.
        float half = 40.0f + (static_cast<float>(horizon - y) / horizon) * 360.0f;
        for (int x = 0; x < w; ++x) {
            float dx = std::fabs(static_cast<float>(x) - w / 2.0f);
            if (dx < half) {
                // The line widens towards the viewer, from about 2 pixels each side of the centre
                // to 6.5. Dashes are 12 rows on and 12 rows off.
                bool dash = dx < 2.0f + (horizon - y) * 0.03f && (y / 12) % 2 == 0;
                tex->SetPixel(x, y, dash ? Color{0.9f, 0.85f, 0.6f, 1.0f} : Color{0.3f, 0.3f, 0.32f, 1.0f});
            }
        }
    }
    tex->Apply();
    return engine::Sprite::Create(tex);
}

// Plays the scene's timeline: values at the start, notifications, then the dialog.
class HudTestDirector : public engine::Component {
public:
    engine::Ref<game::HUDController> hud;
    engine::Ref<game::ModalDialog> dialog;

    void Start() override {
        game::HUDController* h = hud.Get();
        if (!h) return;
        h->SetHealth(72, 100);
        h->SetArmor(35, 50);
        h->SetMoney(12450);
        h->SetFactionStatus("Cop", "Patrol the city", game::NpcFaction::Police);
        h->SetWeaponName("Pistol");
        h->SetWeaponIcon(GetHudSprites().pistol);
        h->SetAmmo(9, 48, true);
        h->SetInteractPrompt("Open Door");
        h->SetWantedStatus(game::WantedLevel::Arrest, 0, false);
        h->SetArrestProgress(0.45f);
        h->SetCrosshairVisible(true);
    }

    void Update() override {
        using game::UserNotificationBus;
        using game::UserNotificationType;
        // Built anew on every call, with the position in the list as the step's identity: entry i
        // owns bit i of done_. The list must therefore keep its order while the scene runs and
        // have no more entries than done_ has bits.
        const std::vector<std::pair<float, std::function<void()>>> steps = {
            {0.50f, [] { UserNotificationBus::RaiseMoneyGain(250); }},
            {0.65f, [] { UserNotificationBus::Raise(UserNotificationType::PurchaseSuccess, "Pistol bought"); }},
            {0.80f, [] { UserNotificationBus::RaiseNotEnoughCash(900, 400); }},
            {0.95f, [] { UserNotificationBus::RaiseSaveSuccess("Game saved"); }},
            {1.10f, [] { UserNotificationBus::Raise(UserNotificationType::EnemyKilled, "Gangster down"); }},
            {1.20f, [this] { ShowDialog(); }},
        };
        const float now = engine::Time::GameTime();
        for (size_t i = 0; i < steps.size(); ++i) {
            // Times are compared with the game clock itself, not with the time since Start. A long
            // frame catches up in list order: going from 0.45 s to 0.85 s raises the first three
            // in one update.
            if (!(done_ & (1u << i)) && now >= steps[i].first) {
                // Marked before the call, so a step counts as done whatever its function does.
                done_ |= 1u << i;
                steps[i].second();
            }
        }
    }

private:
    void ShowDialog() {
        game::ModalDialog* d = dialog.Get();
        if (!d) return;
        d->Show(game::ModalDialogRequest::Confirm(
            "Join the Police?", "Patrol the city and keep the peace. While you serve, the gang will not take you in.",
            "JOIN", "NOT NOW"));
        // Without a child of this name the dialog keeps its usual place. The child has to carry a
        // RectTransform, as the result is used directly.
        if (engine::Object* window = d->GetObject().FindChild("Window")) {
            window->GetComponent<engine::RectTransform>()->SetAnchoredPosition({0.0f, -225.0f});
        }
    }

    // Bit i is set once step i has run, so each step runs once per director.
    unsigned done_ = 0;
};

}  // namespace

void BuildHUDTestScene(engine::Scene& scene) {
    engine::Object* cameraObject = scene.CreateObject("Main Camera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->clearFlags = engine::CameraClear::SolidColor;
    camera->backgroundColor = Color{0.1f, 0.11f, 0.14f, 1.0f};

    // The painted street stands in for the 3D view behind the HUD.
    engine::Object* world = scene.CreateObject("StreetCanvas");
    engine::EnsureRectTransform(*world);
    // The low order keeps the picture beneath canvases with higher orders.
    world->AddComponent<engine::Canvas>()->SetSortingOrder(-100);
    world->AddComponent<engine::CanvasScaler>();
    engine::RectTransform& picture = engine::CreateUiObject("Street", &world->GetTransform());
    picture.StretchToParent();
    auto* image = picture.GetObject().AddComponent<engine::UiImage>();
    image->sprite = StreetPicture();
    // The picture fills the screen, so it is kept out of pointer hits, which are meant for the
    // dialog's buttons.
    image->raycastTarget = false;

    game::HUDController* hud = BuildWorldHud(scene);
    game::ModalDialog* dialog = CreateModalDialog(scene);
    auto* director = scene.CreateObject("HudTestDirector")->AddComponent<HudTestDirector>();
    director->hud = hud;
    director->dialog = dialog;
}

void RegisterHUDTestScene() {
    engine::SceneManager::Register("HUDTest", [](engine::Scene& scene) { BuildHUDTestScene(scene); });
}

}  // namespace content
