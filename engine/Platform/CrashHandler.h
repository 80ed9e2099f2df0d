#pragma once
// The crash report of builds without sanitizers: on a fatal signal (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT) the game writes what happened and a symbolised back-trace (function, file
// and line of each frame) to stderr and to the report descriptor (the log file), then dies of
// that signal as it would have. Sanitizer builds keep their own reports: there Install() does
// nothing and Available() is false.
namespace engine {

class CrashHandler {
public:
    // True when this build writes crash reports.
    static bool Available();
    // Installs the handlers once (later calls do nothing). `header` (static text, such as the
    // game's name and version) opens each report.
    static void Install(const char* header);
    // Where the report goes besides stderr; -1 for nowhere. Safe to change at any time.
    static void SetReportDescriptor(int fd);
};

}  // namespace engine
