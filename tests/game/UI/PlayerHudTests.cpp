/*
 * Checks that the player state drives the HUD it is joined to, by changing the player and reading
 * the widgets the fixture exposes. The join happens as the player is created if a HUD exists by
 * then, otherwise at the next step. State changed before the join is kept by the player and pushed
 * once the HUD is found.
 */
#include "HudFixture.h"

#include "game/Player/PlayerState.h"

using game::HUDController;
using game::NpcFaction;
using game::PlayerMode;
using game::PlayerState;

namespace {

// The player state is the one writer of the HUD's vitals, money, faction line and crosshair.
class PlayerHudTest : public testing_support::HudFixture {
protected:
    PlayerState* MakePlayer() { return Create("Player")->AddComponent<PlayerState>(); }
};

TEST_F(PlayerHudTest, APlayerJoinsTheSceneHudAtCreationAndPushesItsState) {
    // The HUD has to be built first: the checks below expect the player to hold it with no Step in
    // between.
    HUDController* hud = Build(Options{});
    PlayerState* player = MakePlayer();
    EXPECT_EQ(player->hud.Get(), hud);
    EXPECT_FLOAT_EQ(healthFill->fillAmount, 1.0f);
    EXPECT_FLOAT_EQ(armorFill->fillAmount, 1.0f);

    game::DamageInfo hit;
    hit.amount = 80;  // 50 armor, then 30 health
    player->ApplyDamage(hit);
    EXPECT_FLOAT_EQ(armorFill->fillAmount, 0.0f);
    // The 30 points that get past the armor leave 70 of 100 health, hence a fill of 0.7.
    EXPECT_FLOAT_EQ(healthFill->fillAmount, 0.7f);

    player->AddMoney(1500);
    EXPECT_EQ(money->text, "1,500");
    EXPECT_TRUE(player->TrySpendMoney(250));
    EXPECT_EQ(money->text, "1,250");

    ASSERT_TRUE(player->JoinFaction(NpcFaction::Police));
    EXPECT_EQ(hud->Status().factionText->text, "Patrol the city");
    EXPECT_EQ(factionIcon->sprite, copSprite);
}

TEST_F(PlayerHudTest, DrivingHidesTheCrosshairAndWalkingBringsItBack) {
    Build(Options{});
    PlayerState* player = MakePlayer();
    player->SetMode(PlayerMode::Driving);
    EXPECT_FALSE(crosshair->ActiveSelf());
    player->SetMode(PlayerMode::OnFoot);
    EXPECT_TRUE(crosshair->ActiveSelf());
}

TEST_F(PlayerHudTest, AHudBuiltAfterThePlayerIsJoinedAtTheFirstFrame) {
    PlayerState* player = MakePlayer();
    player->AddMoney(42);
    EXPECT_FALSE(player->hud);
    HUDController* hud = Build(Options{});
    // Building the HUD does not pull anything from the player, so the text stays at 0 until the
    // step joins the two.
    EXPECT_EQ(money->text, "0");
    Step();
    EXPECT_EQ(player->hud.Get(), hud);
    EXPECT_EQ(money->text, "42");
}

TEST_F(PlayerHudTest, WithoutAHudTheStateIsKeptAllTheSame) {
    PlayerState* player = MakePlayer();
    player->AddMoney(10);
    player->SetMode(PlayerMode::Driving);
    Step();
    EXPECT_EQ(player->Dollars(), 10);
    EXPECT_EQ(player->Mode(), PlayerMode::Driving);
}

}  // namespace
