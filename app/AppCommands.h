#pragma once
// The console commands of the app itself: timescale, quit and scene. They do not depend on what
// the scene holds, so they are registered once at start-up.
namespace app {

void RegisterAppCommands();

}  // namespace app
