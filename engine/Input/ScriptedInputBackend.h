#pragma once
// Plays an input script: timed key, text, mouse, wheel, touch, console and quit events, one per
// line (the format is documented in docs/automation.md, "Input scripts"). Events are kept in
// time order (lines with equal times keep their file order); Poll delivers every event whose
// time has come (time <= gameTime). "key press" is a down in the frame its time comes and an up
// in the next polled frame, so the key reads held for exactly one frame.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input/InputBackend.h"
#include "engine/Input/InputFrame.h"

namespace engine {

class ScriptedInputBackend final : public InputBackend {
public:
    static constexpr size_t MaxFileBytes = 1024 * 1024;

    // Nullopt with `error` set ("line 3: unknown key 'Foo'") when any line is bad.
    static std::optional<ScriptedInputBackend> Parse(std::string_view text, std::string& error);
    // Reads a regular file of at most MaxFileBytes (a FIFO or folder is refused at once);
    // errors name the path and the reason ("cannot open 'a.script': No such file or
    // directory", "scripts/a.script: line 3: ...").
    static std::optional<ScriptedInputBackend> Load(const std::string& path, std::string& error);

    void Poll(InputFrame& frame, double gameTime) override;

    // Every event delivered and no "key press" release outstanding.
    bool Finished() const { return next_ >= steps_.size() && pendingReleases_.empty(); }
    size_t EventCount() const { return steps_.size(); }
    // Time of the last event (0 for an empty script).
    double EndTime() const { return steps_.empty() ? 0.0 : steps_.back().time; }

private:
    struct Step {
        double time = 0.0;
        InputEvent event;
        bool releaseNextFrame = false;  // "key press", "pad press": up again on the next poll
    };

    std::vector<Step> steps_;
    size_t next_ = 0;
    std::vector<InputEvent> pendingReleases_;  // the ups of "key press" and "pad press"
};

}  // namespace engine
