/*
 * Covers a registry that maps names to factories and caches what they make. Load runs the factory
 * on the first request and hands out the same object afterwards, until ClearCache, Unregister or a
 * new Register for that name. The registry is static, so the fixture resets it after each test.
 */
#include "engine/Platform/Resources.h"

#include <gtest/gtest.h>

#include "engine/Core/Log.h"

namespace engine {
namespace {

struct Profile {
    std::string style;
};
// Serves as the wrong type to ask for and as a dependency of another resource.
struct Other {};

class ResourcesTest : public ::testing::Test {
protected:
    void TearDown() override { Resources::ResetForTests(); }
};

TEST_F(ResourcesTest, LoadMakesOnceAndCaches) {
    int made = 0;
    Resources::Register<Profile>("Notifications/Profile", [&made] {
        ++made;
        return std::make_shared<Profile>(Profile{"default"});
    });
    EXPECT_EQ(made, 0);  // nothing is made before it is needed
    auto a = Resources::Load<Profile>("Notifications/Profile");
    auto b = Resources::Load<Profile>("Notifications/Profile");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->style, "default");
    // This compares shared pointers, so it proves one shared object and not just equal styles.
    EXPECT_EQ(a, b);
    EXPECT_EQ(made, 1);

    // Clearing drops the cached object but keeps the factory, so the next Load makes a second one.
    Resources::ClearCache();
    EXPECT_NE(Resources::Load<Profile>("Notifications/Profile"), nullptr);
    EXPECT_EQ(made, 2);
}

TEST_F(ResourcesTest, UnknownNameWrongTypeOrEmptyFactoryGiveNullAndAWarning) {
    Resources::Register<Profile>("p", [] { return std::make_shared<Profile>(); });
    Resources::Register<Profile>("nothing", [] { return std::shared_ptr<Profile>(); });
    LogCapture log;
    EXPECT_EQ(Resources::Load<Profile>("missing"), nullptr);
    EXPECT_EQ(Resources::Load<Other>("p"), nullptr);
    EXPECT_EQ(Resources::Load<Profile>("nothing"), nullptr);
    // One warning for each failed Load: the unknown name, the type mismatch and the factory that
    // returned null.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_NE(Resources::Load<Profile>("p"), nullptr);  // the wrong-type request spoilt nothing
}

TEST_F(ResourcesTest, RegisteringAgainReplacesFactoryAndCachedObject) {
    Resources::Register<Profile>("p", [] { return std::make_shared<Profile>(Profile{"one"}); });
    auto first = Resources::Load<Profile>("p");
    Resources::Register<Profile>("p", [] { return std::make_shared<Profile>(Profile{"two"}); });
    EXPECT_EQ(Resources::Load<Profile>("p")->style, "two");
    EXPECT_EQ(first->style, "one");  // holders of the old object keep it

    Resources::Unregister("p");
    EXPECT_FALSE(Resources::IsRegistered("p"));
    LogCapture log;
    EXPECT_EQ(Resources::Load<Profile>("p"), nullptr);
}

TEST_F(ResourcesTest, FactoriesMayLoadOtherResourcesButNotThemselves) {
    Resources::Register<Other>("base", [] { return std::make_shared<Other>(); });
    Resources::Register<Profile>("derived", [] {
        auto base = Resources::Load<Other>("base");
        return std::make_shared<Profile>(Profile{base ? "with base" : "without"});
    });
    EXPECT_EQ(Resources::Load<Profile>("derived")->style, "with base");

    Resources::Register<Profile>("loop", [] {
        // The factory for "loop" is still running, so this nested Load returns null with a warning
        // instead of recursing without end. The factory can then finish, and the outer Load
        // succeeds.
        auto self = Resources::Load<Profile>("loop");
        return std::make_shared<Profile>(Profile{self ? "recursed" : "broken cycle"});
    });
    LogCapture log;
    EXPECT_EQ(Resources::Load<Profile>("loop")->style, "broken cycle");
    EXPECT_EQ(log.CountContaining("needs itself"), 1);
}

}  // namespace
}  // namespace engine
