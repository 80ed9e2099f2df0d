/*
 * Checks that listeners added through the game systems end up on the shared world events, and that
 * the game-wide reset removes them. One listener goes on each event, and the counts are compared
 * before and after the reset.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/Core/Explosion/ExplosionSystem.h"
#include "game/Core/GameEvents.h"
#include "game/NPC/NpcHealth.h"
#include "game/Core/StimulusBus.h"
#include "game/Core/CrimeEvent.h"
#include "game/Core/WantedStatus.h"
#include "game/UI/Notifications/UserNotificationBus.h"
#include "support/GameDomainReset.h"

namespace {

using namespace game;

// The listener counts of every world event, in the order of the header.
std::vector<size_t> Counts() {
    return {events::Stimuli().ListenerCount(),  events::Crimes().ListenerCount(),
            events::WantedStatus().ListenerCount(), events::Notifications().ListenerCount(),
            events::NpcKills().ListenerCount(), events::MoneyDrops().ListenerCount(),
            events::Explosions().ListenerCount()};
}

TEST(GameEventsTest, TheSystemsFacesListenOnTheWorldEventsAndOneResetDropsThemAll) {
    // These events outlive a single test, so listeners left by earlier ones would spoil the exact
    // counts.
    events::ResetAll();
    // Subscribed through the faces the systems offer: each lands on its world event.
    StimulusBus::Subscribe([](const StimulusEvent&) {});
    // Crimes and wanted status are subscribed on the events directly, the other five through a
    // system's own entry point.
    events::Crimes().Subscribe([](const CrimeEvent&) {});
    events::WantedStatus().Subscribe([](engine::Scene&, const PlayerWantedStatus&) {});
    UserNotificationBus::Raised.Subscribe([](const UserNotificationRequest&) {});
    NpcHealth::NpcKilled().Subscribe([](const NpcKillNotice&) {});
    NpcHealth::MoneyDropRequested().Subscribe([](NpcHealth&, const DamageInfo&) {});
    ExplosionSystem::Exploded().Subscribe([](const ExplosionReport&) {});
    // A system that kept a private event would leave a 0 in its place.
    EXPECT_EQ(Counts(), std::vector<size_t>(7, 1u));

    testing_support::ResetGameDomainState();
    EXPECT_EQ(Counts(), std::vector<size_t>(7, 0u));
}

}  // namespace
