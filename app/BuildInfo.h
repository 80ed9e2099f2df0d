#pragma once
// What this build of the game is, from CMake: the project's version, the git commit the
// source was at when the build was configured (empty outside a git checkout) and the build
// type (Release, Check, ...).
#include <string>

namespace app {

const char* BuildVersion();
const char* BuildCommit();
const char* BuildType();
// "Harbor City 0.1.0 (commit 1a2b3c4d, Release)", the `--version` line.
std::string VersionLine();

}  // namespace app
