#pragma once
// Runs the game in a child process and reads back the state dump it wrote. The window system a
// run starts, and the engine's globals, must not stay behind in the test's own process (a
// signal mask left there would be inherited by other tests' child processes).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/Core/Log.h"

namespace app_test {

enum class Loop { Run, FrameByFrame };

// FrameByFrame drives Start, Frame and Finish as a platform that owns the loop does.
inline nlohmann::json RunGameInChild(const app::AppOptions& options, Loop loop = Loop::Run) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        engine::Log::SetEcho(false);
        app::GameApp game(options);
        if (loop == Loop::Run) ::_exit(game.Run());
        if (!game.Start()) ::_exit(2);
        while (game.Frame()) {
        }
        ::_exit(game.Finish());
    }
    int status = -1;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::ifstream in(options.dumpStatePath);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

}  // namespace app_test
