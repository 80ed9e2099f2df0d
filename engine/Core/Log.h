#pragma once
// Debug logging in the game's "[Component] message" form. Messages go to stderr and to any
// capture sinks that are installed (tests read what was logged through LogCapture).
// Formatting uses std::format-like "{}" placeholders via the Format helper, never printf.
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogRecord {
    LogLevel level;
    std::string message;  // the full line, "[Component] text"
};

class Log {
public:
    static void Info(std::string_view component, std::string_view message);
    static void Warning(std::string_view component, std::string_view message);
    static void Error(std::string_view component, std::string_view message);
    static void Write(LogLevel level, std::string_view component, std::string_view message);

    // Echo to stderr (on by default; tests and headless runs may quiet it).
    static void SetEcho(bool echo);
    static void SetMinimumEchoLevel(LogLevel level);

    using Sink = std::function<void(const LogRecord&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects every log line while it lives; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> Records() const;
    int Count(LogLevel level) const;
    // Number of lines that contain the text.
    int CountContaining(std::string_view text) const;
    bool Contains(std::string_view text) const { return CountContaining(text) > 0; }
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogRecord> records_;
    int id_;
};

namespace detail {
inline void FormatOne(std::ostringstream& out, std::string_view& fmt) {
    out << fmt;
    fmt = {};
}
template <typename T, typename... Rest>
void FormatOne(std::ostringstream& out, std::string_view& fmt, const T& value, const Rest&... rest) {
    size_t p = fmt.find("{}");
    if (p == std::string_view::npos) {
        out << fmt;
        fmt = {};
        return;
    }
    out << fmt.substr(0, p) << value;
    fmt.remove_prefix(p + 2);
    FormatOne(out, fmt, rest...);
}
}  // namespace detail

// Str("a={} b={}", 1, 2) -> "a=1 b=2". Extra arguments are dropped, missing ones leave "{}".
template <typename... Args>
std::string Str(std::string_view fmt, const Args&... args) {
    std::ostringstream out;
    detail::FormatOne(out, fmt, args...);
    return out.str();
}

// Outside input (an option's value, a file name, a command) made safe to show in a message:
// in single quotes, control bytes escaped as \xNN, and cut after `maxBytes` bytes (never inside
// a UTF-8 character) with "..." after the quote.
std::string QuoteInput(std::string_view text, size_t maxBytes = 80);

}  // namespace engine
