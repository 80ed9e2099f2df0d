/*
 * Walks the text labels of the scenes and replaces their texts by the translations. EnsureExists
 * creates one component; its Awake registers it in Instance and subscribes to scene loads, and
 * ApplyNow works only while Instance is set.
 */
#include "game/Localization/LocalizationTextAutoTranslator.h"

#include "engine/Core/Engine.h"
#include "engine/Core/Object.h"
#include "engine/Core/Ref.h"
#include "engine/Core/Scene.h"
#include "engine/Core/SceneManager.h"
#include "engine/UI/Text.h"
#include "game/Localization/LocalizationService.h"

namespace game {
namespace {

engine::Ref<LocalizationTextAutoTranslator>& Instance() {
    static engine::Ref<LocalizationTextAutoTranslator> instance;
    return instance;
}

void TranslateScene(engine::Scene& scene) {
    for (engine::Text* label : scene.FindObjectsOfType<engine::Text>(true)) {
        if (label->text.empty()) continue;
        // The label's current text is the lookup key, whichever language it is in: when the
        // language is English, a known Russian text is mapped back to its key.
        std::string translated = LocalizationService::TranslateLabel(label->text);
        if (translated != label->text) label->text = std::move(translated);
    }
}

}  // namespace

void LocalizationTextAutoTranslator::EnsureExists() {
    // Only a running engine has scenes to keep translated (and outlives its persistent scene).
    if (Exists() || !engine::Engine::Current()) return;
    engine::Object* o = engine::SceneManager::Current().CreateObject(ObjectName);
    o->AddComponent<LocalizationTextAutoTranslator>();
    o->DontDestroyOnLoad();
}

bool LocalizationTextAutoTranslator::Exists() { return Instance().IsSet(); }

void LocalizationTextAutoTranslator::ApplyNow() {
    if (!Exists()) return;
    TranslateScene(engine::SceneManager::Active());
    TranslateScene(engine::SceneManager::Persistent());
    // During a load the scene returned by Current is walked as well as the active one.
    if (engine::SceneManager::IsLoading()) TranslateScene(engine::SceneManager::Current());
}

void LocalizationTextAutoTranslator::Awake() {
    if (Exists() && Instance().Get() != this) {
        // A duplicate leaves before primary_ is set, so its Start and OnDestroy do nothing and the
        // first one's registration and subscription survive.
        engine::Destroy(&GetObject());
        return;
    }
    primary_ = true;
    Instance() = this;
    sceneSubscription_ = engine::SceneManager::SceneLoaded().Subscribe([](engine::Scene&) { ApplyNow(); });
}

void LocalizationTextAutoTranslator::Start() {
    if (primary_) ApplyNow();
}

void LocalizationTextAutoTranslator::OnDestroy() {
    if (!primary_) return;
    engine::SceneManager::SceneLoaded().Unsubscribe(sceneSubscription_);
    if (Instance().Get() == this) Instance() = {};
}

}  // namespace game
