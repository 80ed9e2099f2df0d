#pragma once
// The console commands of the app itself: timescale, quit and scene. They do not depend on what
// the scene holds, so they are registered once at start-up. With `developer` (the --developer
// option) also `crash`, which crashes the game on purpose to show its crash report.
namespace app {

void RegisterAppCommands(bool developer = false);

}  // namespace app
