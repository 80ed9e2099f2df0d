// The background state: which system events send the app there and back, through SDL's real
// event queue, and how many worker threads a machine gives.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/Platform/AppLifecycle.h"
#include "engine/Platform/Application.h"

using engine::AppLifecycle;

namespace {

SDL_Event AppEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// Window events share one type; what happened to the window is in the second field.
SDL_Event WindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

TEST(AppLifecycle, PhoneAndWindowEventsMoveTheAppButFocusDoesNot) {
    struct Case {
        SDL_Event event;
        // 1 sends the app to the background, -1 brings it back and 0 leaves its state alone.
        int direction;
        const char* name;
    };
    const Case cases[] = {
        {AppEvent(SDL_APP_WILLENTERBACKGROUND), 1, "will enter background"},
        {AppEvent(SDL_APP_DIDENTERBACKGROUND), 1, "did enter background"},
        {AppEvent(SDL_APP_WILLENTERFOREGROUND), -1, "will enter foreground"},
        {AppEvent(SDL_APP_DIDENTERFOREGROUND), -1, "did enter foreground"},
        {WindowEvent(SDL_WINDOWEVENT_MINIMIZED), 1, "minimised"},
        {WindowEvent(SDL_WINDOWEVENT_HIDDEN), 1, "hidden"},
        {WindowEvent(SDL_WINDOWEVENT_RESTORED), -1, "restored"},
        {WindowEvent(SDL_WINDOWEVENT_SHOWN), -1, "shown"},
        {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), 0, "focus lost"},
        {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), 0, "focus gained"},
        {AppEvent(SDL_APP_LOWMEMORY), 0, "low memory"},
        {AppEvent(SDL_KEYDOWN), 0, "a key"},
    };
    for (const Case& c : cases) EXPECT_EQ(AppLifecycle::Classify(&c.event), c.direction) << c.name;
}

// The watch sees events as they are pushed, before anyone polls them, as a phone needs.
TEST(AppLifecycle, TheWatchFollowsEventsAsTheyArrive) {
    // The event system must be up before anything is pushed; the matching quit is at the end of
    // the test.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // The state is static and outlives a test, so it is set to a known value first.
    AppLifecycle::SetInBackground(false);
    AppLifecycle::Install();
    AppLifecycle::Install();  // a second install adds no second watch
    SDL_Event background = AppEvent(SDL_APP_WILLENTERBACKGROUND);
    // SDL calls event watches from inside the push, so the state has changed when this returns,
    // with nothing polled.
    SDL_PushEvent(&background);
    EXPECT_TRUE(AppLifecycle::InBackground());
    SDL_Event focus = WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_PushEvent(&focus);
    EXPECT_TRUE(AppLifecycle::InBackground()) << "focus alone does not bring the app back";
    SDL_Event foreground = AppEvent(SDL_APP_DIDENTERFOREGROUND);
    SDL_PushEvent(&foreground);
    EXPECT_FALSE(AppLifecycle::InBackground());
    // One call must undo both installs: a watch left over from the second would catch the next
    // push and turn the state back to background.
    AppLifecycle::Uninstall();
    SDL_PushEvent(&background);
    EXPECT_FALSE(AppLifecycle::InBackground()) << "no longer watched";
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(Application, WorkerThreadsAreOneWhereCoresAreScarce) {
    struct Case {
        int cores;
        bool phone;
        int threads;
    };
    // No count above 4 is expected. A phone with 3 or 4 cores keeps one of them free, giving 2 and
    // 3, while a desktop with 3 uses them all. A count of 0, which the standard library reports
    // when it cannot tell, is treated as a single core.
    const Case cases[] = {{0, false, 1}, {1, false, 1}, {2, false, 1}, {2, true, 1}, {3, false, 3},
                          {3, true, 2},  {4, true, 3},  {8, false, 4}, {8, true, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(engine::Application::WorkerThreadsFor(c.cores, c.phone), c.threads)
            << c.cores << " cores" << (c.phone ? " on a phone" : "");
    }
    // The real count depends on the machine running the test, so only the lower bound can be
    // checked.
    EXPECT_GE(engine::Application::WorkerThreads(), 1);
}

}  // namespace
