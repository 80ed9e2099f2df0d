#include "engine/Platform/Application.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include "engine/Core/Log.h"

namespace engine {
namespace {

// The variable is removed as well, since the environment would otherwise carry over into the next
// test.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { Application::ResetForTests(); }
    void TearDown() override {
        Application::ResetForTests();
        ::unsetenv("HARBOR_IS_PHONE");
    }
};

TEST_F(ApplicationTest, OpenUrlOpensOnlyHttpAndHttpsLinks) {
    std::vector<std::string> opened;
    // Takes the place of the system's opener, so no browser starts, and records what it is given.
    Application::SetUrlOpenerForTests([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        std::string url;
        bool opens;
    };
    // The link with a zero byte is built with its length, 13 + 1 + 4 = 18; without it the string
    // would end at the zero and become a valid link.
    const Case cases[] = {
        {"https://x.org", true},
        {"http://a.b/c?d=e", true},
        {"HTTPS://X.ORG/Path#frag", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://a b", false},
        {"", false},
        {"ftp://x", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"http:x.org", false},
        {" https://x.org", false},
        {"https://x.org\n--flag", false},
        {"https://x.org\t", false},
        {std::string("https://x.org\0evil", 18), false},
        {"https://x.org\x7f", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        // Made anew for each case so that the counts start at zero.
        LogCapture log;
        EXPECT_EQ(Application::OpenUrl(c.url), c.opens);
        EXPECT_EQ(Application::IsOpenableUrl(c.url), c.opens);
        if (c.opens) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], c.url);  // handed on unchanged
            EXPECT_EQ(log.Count(LogLevel::Warning), 0);
        } else {
            EXPECT_TRUE(opened.empty());
            // Exactly one warning after both calls: OpenUrl reports the refusal, while the plain
            // question IsOpenableUrl stays silent.
            EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        }
    }
}

TEST_F(ApplicationTest, RefusedLinkIsLoggedWithoutRawControlCharacters) {
    LogCapture log;
    // Written out raw, the line break would make the rest of the link look like a log record of
    // its own.
    EXPECT_FALSE(Application::OpenUrl("javascript:x\n[Fake] line"));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].message.find('\n'), std::string::npos);
}

TEST_F(ApplicationTest, OpenerFailureIsReported) {
    Application::SetUrlOpenerForTests([](const std::string&) { return false; });
    LogCapture log;
    EXPECT_FALSE(Application::OpenUrl("https://x.org"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(ApplicationTest, TargetFrameRateIsClamped) {
    EXPECT_EQ(Application::TargetFrameRate(), Application::kNoFrameRateCap);
    // Rates above 1000 are cut to 1000, while zero and anything negative read back as -1 rather
    // than being raised to 1.
    const std::pair<int, int> cases[] = {{30, 30}, {60, 60}, {1, 1},    {1000, 1000},   {5000, 1000},
                                         {0, -1},  {-1, -1}, {-50, -1}, {INT32_MIN, -1}};
    for (auto [in, expected] : cases) {
        Application::SetTargetFrameRate(in);
        EXPECT_EQ(Application::TargetFrameRate(), expected) << in;
    }
}

TEST_F(ApplicationTest, VSyncListenerHearsChangesOnly) {
    std::vector<bool> heard;
    Application::SetVSyncListener([&](bool on) { heard.push_back(on); });
    EXPECT_TRUE(Application::VSync());
    Application::SetVSync(false);
    Application::SetVSync(false);
    Application::SetVSync(true);
    // Two entries for three calls: the repeated false is not passed on, and registering the
    // listener does not call it with the current value.
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    EXPECT_TRUE(Application::VSync());
}

TEST_F(ApplicationTest, QuitRequest) {
    EXPECT_FALSE(Application::IsQuitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::IsQuitRequested());
}

TEST_F(ApplicationTest, StopSignalsAreRecordedInsteadOfEndingTheProcess) {
    Application::InstallStopSignalHandlers();
    EXPECT_EQ(Application::StopSignal(), 0);
    // raise returns only after the handler has run in this thread, so the result can be read at
    // once.
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(Application::StopSignal(), SIGTERM);
    ASSERT_EQ(::raise(SIGHUP), 0);  // a later one of another kind does not replace the first
    EXPECT_EQ(Application::StopSignal(), SIGTERM);
    EXPECT_EQ(Application::SignalName(SIGHUP), "SIGHUP");

    // The first signal reset its handler: a second SIGTERM would end the process.
    struct sigaction now {};
    // With no new action given, sigaction only reports the current one.
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    ASSERT_EQ(::sigaction(SIGINT, nullptr, &now), 0);
    // SIGINT was never raised, so its handler is still in place.
    EXPECT_NE(now.sa_handler, SIG_DFL);

    Application::ResetForTests();
    EXPECT_EQ(Application::StopSignal(), 0);
}

TEST_F(ApplicationTest, IsPhoneOverrideBeatsEnvironmentBeatsPlatform) {
    ::unsetenv("HARBOR_IS_PHONE");
#if defined(__ANDROID__)
    EXPECT_TRUE(Application::IsPhone());
#else
    EXPECT_FALSE(Application::IsPhone());
#endif
    ::setenv("HARBOR_IS_PHONE", "1", 1);
    EXPECT_TRUE(Application::IsPhone());
    ::setenv("HARBOR_IS_PHONE", "0", 1);
    EXPECT_FALSE(Application::IsPhone());
    // The variable still says "0" here, so a true answer can only come from the override.
    Application::SetIsPhoneOverride(true);
    EXPECT_TRUE(Application::IsPhone());
    // Clearing the override uncovers the variable again, not the platform's default.
    Application::SetIsPhoneOverride(std::nullopt);
    EXPECT_FALSE(Application::IsPhone());
}

}  // namespace
}  // namespace engine
