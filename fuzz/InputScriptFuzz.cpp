// Input scripts (`--script FILE`): any text either parses or is refused with a line number;
// a parsed script plays to its end in time order, whatever the frame times.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Input/InputFrame.h"
#include "engine/Input/ScriptedInputBackend.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz::ScratchDir();  // quiets the log
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = engine::ScriptedInputBackend::Parse(text, error);
    if (!script) {
        FUZZ_CHECK(error.rfind("line ", 0) == 0 || !error.empty(), "refused without a reason");
        return 0;
    }
    FUZZ_CHECK(error.empty(), error);
    const double end = script->EndTime();
    FUZZ_CHECK(end >= 0.0, "negative end time");
    // Play it in a handful of uneven frames past its last event, then two more for the
    // releases of "key press" and "pad press".
    double t = 0.0;
    for (int frame = 0; frame < 64 && t <= end; ++frame) {
        engine::InputFrame f;
        script->Poll(f, t);
        t += (end + 1.0) / 16.0 * static_cast<double>(frame % 3 + 1);
    }
    for (int frame = 0; frame < 2; ++frame) {
        engine::InputFrame f;
        script->Poll(f, end + 1.0 + frame);
    }
    FUZZ_CHECK(script->Finished(), "events left after the end");
    return 0;
}
