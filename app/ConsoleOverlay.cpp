/*
 * Keeps the line typed into the developer console and passes it to engine::Console on Return. Each
 * Update applies one frame's input in a fixed order: toggle, typed text, Backspace, Return,
 * Escape.
 */
#include "app/ConsoleOverlay.h"

#include "engine/Core/Console.h"
#include "engine/Input/Input.h"

namespace app {

bool ConsoleOverlay::Update() {
    using engine::Input;
    using engine::Key;
    if (Input::GetKeyDown(Key::BackQuote)) {
        open_ = !open_;
        line_.clear();
        // Leaving here drops any text that arrived in the same frame as the toggle.
        return open_;
    }
    if (!open_) return false;
    for (char c : Input::InputString()) {
        if (c != '`') line_ += c;
    }
    if (Input::GetKeyDown(Key::Backspace) && !line_.empty()) {
        // Remove one whole UTF-8 character.
        size_t i = line_.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(line_[i]) & 0xC0) == 0x80) --i;
        // Bytes of the form 10xxxxxx continue a character, so the loop stopped on its first byte;
        // for a two-byte character both bytes go.
        line_.erase(i);
    }
    if (Input::GetKeyDown(Key::Return)) {
        lastOutput_ = engine::Console::Execute(line_);
        line_.clear();
    }
    if (Input::GetKeyDown(Key::Escape)) open_ = false;
    return open_;
}

}  // namespace app
