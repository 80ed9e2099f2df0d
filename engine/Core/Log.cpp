/*
 * Builds one "[Component] text" line per message, echoes it to stderr and passes it to the
 * installed sinks. Info, Warning and Error all go through Write, which reads the settings and the
 * sink list under one process-wide mutex. LogCapture is a sink with its own mutex, so lines can be
 * collected and read from different threads. QuoteInput stands apart and uses none of this state.
 */
#include "engine/Core/Log.h"

#include <algorithm>
#include <cstdio>

#include "engine/Core/Utf8.h"

namespace engine {
namespace {
struct LogState {
    std::mutex mutex;
    bool echo = true;
    LogLevel minEcho = LogLevel::Info;
    int nextId = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};
LogState& State() {
    static LogState state;
    return state;
}
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
        default: return "";
    }
}
}  // namespace

void Log::Info(std::string_view c, std::string_view m) { Write(LogLevel::Info, c, m); }
void Log::Warning(std::string_view c, std::string_view m) { Write(LogLevel::Warning, c, m); }
void Log::Error(std::string_view c, std::string_view m) { Write(LogLevel::Error, c, m); }

void Log::Write(LogLevel level, std::string_view component, std::string_view message) {
    LogRecord record{level, {}};
    // The 3 is for the two brackets and the space.
    record.message.reserve(component.size() + message.size() + 3);
    record.message += '[';
    record.message += component;
    record.message += "] ";
    record.message += message;
    // Sinks are copied under the lock and called after it is released: the mutex is not recursive,
    // so a sink that logs or removes itself would otherwise deadlock.
    std::vector<Sink> sinks;
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        // Echo and the minimum level govern stderr only; sinks receive every level.
        if (s.echo && level >= s.minEcho) {
            std::fprintf(stderr, "%s%s\n", Prefix(level), record.message.c_str());
        }
        sinks.reserve(s.sinks.size());
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    for (auto& sink : sinks) sink(record);
}

void Log::SetEcho(bool echo) {
    std::lock_guard lock(State().mutex);
    State().echo = echo;
}

void Log::SetMinimumEchoLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().minEcho = level;
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Ids are not reused, so removing the same one twice does nothing the second time.
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& p) { return p.first == id; });
}

LogCapture::LogCapture() {
    // The sink holds this, which is why the class cannot be copied and its destructor removes the
    // sink.
    id_ = Log::AddSink([this](const LogRecord& r) {
        std::lock_guard lock(mutex_);
        records_.push_back(r);
    });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<LogRecord> LogCapture::Records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

int LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    // Counts this exact level, not the ones above it.
    for (auto& r : records_) n += r.level == level;
    return n;
}

int LogCapture::CountContaining(std::string_view text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    // Searches the full line, so the "[Component]" part can match too.
    for (auto& r : records_) n += r.message.find(text) != std::string::npos;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

// maxBytes limits the input bytes taken, not the result, which grows with escapes and quotes. For
// "a" followed by a two-byte character and a limit of 2, the cut would fall inside that character,
// so only "a" is kept.
std::string QuoteInput(std::string_view text, size_t maxBytes) {
    size_t keep = std::min(text.size(), maxBytes);
    // Back off to the start of a UTF-8 character: continuation bytes are 10xxxxxx.
    if (keep < text.size())
        while (keep > 0 && IsUtf8Continuation(text[keep])) --keep;
    std::string out = "'";
    for (size_t i = 0; i < keep; ++i) {
        // Unsigned, because where char is signed the bytes of UTF-8 characters are negative and
        // would pass the control test below.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            // High half first: a line feed, 0x0A, comes out as \x0a.
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '\'';
    if (keep < text.size()) out += "...";
    return out;
}

}  // namespace engine
