#include "engine/Platform/CrashHandler.h"

#ifdef HARBOR_CRASH_REPORTS
#define BACKWARD_HAS_DW 1
#include <backward.hpp>
#endif

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace engine {
namespace {
std::atomic<int> reportFd{-1};
std::atomic<const char*> reportHeader{""};

#ifdef HARBOR_CRASH_REPORTS
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
std::atomic<bool> installed{false};
std::atomic<bool> reporting{false};

void WriteAll(int fd, const char* text, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, text, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

void Report(const std::string& text) {
    WriteAll(STDERR_FILENO, text.data(), text.size());
    int fd = reportFd.load();
    if (fd >= 0) WriteAll(fd, text.data(), text.size());
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    // A crash inside the report itself must not loop: the second one dies at once.
    if (!reporting.exchange(true)) {
        std::string head = std::string("[Crash] ") + reportHeader.load() + " crashed: signal " + std::to_string(signal) +
                           " (" + ::strsignal(signal) + ")";
        if (signal == SIGSEGV || signal == SIGBUS) {
            std::ostringstream address;
            address << " at address " << info->si_addr;
            head += address.str();
        }
        Report(head + "\n");
        // Symbolising allocates and reads the executable's debug information: not async-signal
        // safe, but the process is lost anyway and the report is what is left of it.
        backward::StackTrace trace;
#if defined(__x86_64__)
        auto* uc = static_cast<ucontext_t*>(context);
        trace.load_from(reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]), 64, context, info->si_addr);
#else
        trace.load_here(64, context, info->si_addr);
#endif
        backward::Printer printer;
        printer.color_mode = backward::ColorMode::never;
        printer.address = true;
        printer.snippet = false;
        std::ostringstream out;
        printer.print(trace, out);
        Report(out.str() + "[Crash] end of the crash report\n");
    }
    // Dies of the same signal, with the default action, so the exit status tells what it was.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signal, &dfl, nullptr);
    ::raise(signal);
}
#endif
}  // namespace

bool CrashHandler::Available() {
#ifdef HARBOR_CRASH_REPORTS
    return true;
#else
    return false;
#endif
}

void CrashHandler::Install(const char* header) {
    reportHeader = header ? header : "";
#ifdef HARBOR_CRASH_REPORTS
    if (installed.exchange(true)) return;
    // An own stack, so a stack overflow can still be reported.
    static std::vector<char> altStack(1 << 20);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_sigaction = OnFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals) sigaction(s, &sa, nullptr);
#endif
}

void CrashHandler::SetReportDescriptor(int fd) { reportFd = fd; }

}  // namespace engine
