#pragma once
// The in-game developer console. The backquote key opens and closes it (Escape closes it too).
// It is drawn over everything: a dark panel across the top of the screen with the last lines of
// output (commands echoed, answers in white, refusals and the log's warnings and errors in red)
// and the input line with its caret. While it is open it takes the keyboard and mouse: the game
// reads no key, button, text or motion, the pointer is free, and when it closes every key still
// held stays released for the game until it is let go (see InputState's capture).
//
// Keys while open: typed text (any layout, Cyrillic included) goes in at the caret; Backspace
// and Delete remove a character, Left/Right/Home/End move the caret (held keys repeat); Return
// runs the line; Up/Down walk the history of lines typed; PageUp/PageDown and the wheel scroll
// the output.
//
// It is an engine service: its BeginFrame runs right after the input is read and before any
// component's per-frame call, so what is typed never reaches the game in the same frame either.
// Commands from scripts and `--exec` go through Run and show in its output as well.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/Core/Engine.h"

namespace engine {
class DumpValue;
}

namespace app {

class ConsoleOverlay : public engine::EngineService {
public:
    static constexpr size_t MaxOutputLines = 300;
    static constexpr size_t MaxHistory = 50;
    static constexpr size_t MaxLineBytes = 1000;  // typed line and each output line
    static constexpr int VisibleRows = 14;

    enum class LineKind { Echo, Output, Error };
    struct OutputLine {
        std::string text;
        LineKind kind = LineKind::Output;
    };

    ConsoleOverlay();
    ~ConsoleOverlay() override;
    ConsoleOverlay(const ConsoleOverlay&) = delete;
    ConsoleOverlay& operator=(const ConsoleOverlay&) = delete;

    void BeginFrame() override;

    // Runs a command line as if it had been typed: echoed, answered and shown.
    void Run(const std::string& line);
    void SetOpen(bool open);

    bool IsOpen() const { return open_; }
    const std::string& Line() const { return line_; }
    size_t Caret() const { return caret_; }  // byte offset into Line()
    const std::deque<OutputLine>& Output() const { return output_; }
    const std::vector<std::string>& TypedHistory() const { return history_; }
    int ScrollRows() const { return scroll_; }
    // The rows drawn now, top to bottom (wrapped output lines).
    std::vector<std::string> VisibleText() const;

    void AddToDump(engine::DumpValue& root) const;

private:
    struct Ui;
    void HandleKeys();
    void Insert(const std::string& text);
    void EraseBefore();
    void EraseAfter();
    void RecallHistory(int step);
    void Append(std::string text, LineKind kind);
    void ScrollBy(int rows);
    bool Repeats(int key, double now);
    void Draw();

    bool open_ = false;
    std::string line_;
    size_t caret_ = 0;
    std::string draft_;  // the line being typed while the history is walked
    std::vector<std::string> history_;
    int historyIndex_ = -1;  // -1: not walking the history
    std::deque<OutputLine> output_;
    unsigned long long outputVersion_ = 1;  // counts appended lines
    int scroll_ = 0;  // rows scrolled up from the newest
    long long commandsRun_ = 0;
    long long refusals_ = 0;
    int logSink_ = 0;
    bool running_ = false;  // a command is running: its own log lines are not repeated
    int repeatKey_ = -1;
    double repeatAt_ = 0.0;
    std::unique_ptr<Ui> ui_;
    int dumpProvider_ = 0;
};

}  // namespace app
