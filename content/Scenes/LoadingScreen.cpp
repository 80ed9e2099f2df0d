/*
 * Covers a background scene load with a progress bar. LoadWithProgress starts the load, builds the
 * canvas and hands the operation to a component on it, whose Update then draws the progress and
 * finally destroys the canvas. A single shared reference to that component tells whether a load is
 * being shown.
 */
#include "content/Scenes/LoadingScreen.h"

#include <algorithm>
#include <cmath>

#include "content/Scenes/SceneUi.h"
#include "engine/Core/Log.h"
#include "engine/Core/Object.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/Text.h"
#include "engine/UI/UiImage.h"

namespace content {

namespace {
engine::Ref<LoadingScreen>& Current() {
    static engine::Ref<LoadingScreen> current;
    return current;
}
}  // namespace

// Nothing here resets the reference, so this relies on it no longer being set once the screen is
// destroyed.
bool LoadingScreen::IsShowing() { return Current().IsSet(); }

bool LoadingScreen::LoadWithProgress(const std::string& scene, const std::string& caption) {
    if (IsShowing()) return true;
    // Started before any UI is made, so an unknown scene returns false without leaving a canvas
    // behind.
    auto op = engine::SceneManager::LoadSceneAsync(scene);
    if (!op) return false;
    engine::Object* canvas = MakeCanvas(engine::SceneManager::Active(), "LoadingScreen", 1000);
    engine::Transform& root = canvas->GetTransform();
    MakeBackdrop(root, "Backdrop", {0.04f, 0.05f, 0.07f, 1});
    MakeLabel(root, "Title", caption, 44, {0.5f, 0.5f}, {0, 70}, {1200, 70});
    MakePanel(root, "BarFrame", {0.5f, 0.5f}, {0, -10}, {808, 28}, {0.25f, 0.27f, 0.3f, 1});
    // The bar is 8 units smaller than its frame both ways, which leaves a border of 4 on each
    // side.
    engine::UiImage& bar = MakePanel(root, "Bar", {0.5f, 0.5f}, {0, -10}, {800, 20}, {0.95f, 0.72f, 0.25f, 1});
    bar.type = engine::UiImage::Type::Filled;
    bar.fillMethod = engine::UiImage::FillMethod::Horizontal;
    bar.fillAmount = 0;
    engine::Text& percent = MakeLabel(root, "Percent", "0%", 26, {0.5f, 0.5f}, {0, -60}, {400, 40});
    auto* screen = canvas->AddComponent<LoadingScreen>();
    screen->operation = std::move(op);
    screen->fill = &bar;
    screen->label = &percent;
    screen->caption = caption;
    // The canvas was made in the active scene, which this load replaces; without this it would go
    // down with that scene before the load is finished.
    canvas->DontDestroyOnLoad();
    Current() = screen;
    return true;
}

void LoadingScreen::Update() {
    float target = operation ? operation->Progress() : 1.0f;
    // The bar never runs backwards, even if the operation reports less than before. A missing
    // operation counts as complete.
    shown_ = std::max(shown_, engine::Clamp01(target));
    if (auto* f = fill.Get()) f->fillAmount = shown_;
    if (auto* l = label.Get()) l->text = std::to_string(static_cast<int>(std::lround(shown_ * 100))) + "%";
    // The counter starts at -1, so the first finished frame brings it to 0 and the second to 1,
    // which removes the screen.
    if (!operation || operation->IsDone()) {
        // One frame on the new scene first, so its first picture is not the bare sky.
        if (++framesSinceDone_ >= 1) engine::Destroy(&GetObject());
    }
}

}  // namespace content
