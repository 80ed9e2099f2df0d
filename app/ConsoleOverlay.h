#pragma once
// The in-game developer console's input line: the backquote key opens and closes it; while open,
// typed text goes into the line, Backspace deletes, Return runs it. Game input is not blocked
// here (the game reads IsOpen to ignore keys while typing).
#include <string>

namespace app {

class ConsoleOverlay {
public:
    // Reads this frame's input; returns true while the console is open.
    bool Update();
    bool IsOpen() const { return open_; }
    const std::string& Line() const { return line_; }
    const std::string& LastOutput() const { return lastOutput_; }

private:
    bool open_ = false;
    std::string line_;
    std::string lastOutput_;
};

}  // namespace app
