// Window input on SDL's dummy video driver: synthetic SDL events in, the
// game's touches, keys and life-cycle calls out.
#include "platform/DesktopWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/scene/Application.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/input/Touch.h"
#include "support/TestClock.h"

namespace {

// The tests never hand this object to the window, so the calls it counts reach it only through
// what constructing an Application sets up.
class CountingApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { ++background; }
    void applicationWillEnterForeground() override { ++foreground; }
    int background = 0;
    int foreground = 0;
};

class DesktopWindowTest : public testing_support::DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        // SDL reads this variable when its video part starts, so it has to be set before open().
        // The last argument replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(window_.open("test", 1024, 768));
        auto* director = engine::Director::getInstance();
        // The same size as the window makes view pixels and game units one to one, so that
        // expected positions differ from the sent ones only by the flipped y.
        director->setVisibleSize({1024, 768});
        auto* scene = engine::Scene::create();
        auto* layer = engine::Layer::create();
        scene->addChild(layer);
        auto* touches = engine::EventListenerTouchAllAtOnce::create();
        // Builds one handler per phase. It keeps only the pointer `what`, which works because
        // string literals are passed, and it notes just the first touch of the list with its
        // coordinates cut to whole numbers.
        auto note = [this](const char* what) {
            return [this, what](const std::vector<engine::Touch*>& t, engine::Event*) {
                auto p = t.front()->getLocation();
                seen_ += std::string(what) + "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ") ";
            };
        };
        touches->onTouchesBegan = note("began");
        touches->onTouchesMoved = note("moved");
        touches->onTouchesEnded = note("ended");
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, layer);
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](engine::KeyCode k, engine::Event*) {
            seen_ += "press" + std::to_string(int(k)) + " ";
        };
        keys->onKeyReleased = [this](engine::KeyCode k, engine::Event*) {
            seen_ += "release" + std::to_string(int(k)) + " ";
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
        director->runWithScene(scene);
        testing_support::runFrames(1);
    }
    void TearDown() override {
        window_.close();
        DirectorTest::TearDown();
    }

    // The window's answer is taken first, then one frame runs so that input held for the next
    // frame has reached the listeners before a test reads seen_. False means the window asks to
    // quit.
    bool send(const SDL_Event& e) {
        bool open = window_.handle(e);
        testing_support::runFrames(1);
        return open;
    }
    bool mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so the position goes into the member that matches the type. No
        // held-button state is filled in for motion; the window has to remember the press itself.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        return send(e);
    }
    bool key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        return send(e);
    }
    bool windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return send(e);
    }

    platform::DesktopWindow window_;
    // One word with a trailing space for each call received, so a comparison checks order and
    // count together.
    std::string seen_;
};

// With a height of 768, y 68 becomes 700, 78 becomes 690 and 88 becomes 680. The second release
// and the moves outside a press must leave no trace in seen_.
TEST_F(DesktopWindowTest, ThePressedMouseIsOneFingerInViewPixels) {
    mouse(SDL_MOUSEMOTION, 5, 5);  // not pressed: nothing
    mouse(SDL_MOUSEBUTTONDOWN, 100, 68);
    mouse(SDL_MOUSEMOTION, 110, 78);
    mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT);  // other buttons: nothing
    mouse(SDL_MOUSEBUTTONUP, 120, 88);
    mouse(SDL_MOUSEBUTTONUP, 120, 88);  // no second end
    mouse(SDL_MOUSEMOTION, 130, 98);
    // View pixels from the top left arrive in GL space, from the bottom left.
    EXPECT_EQ(seen_, "began(100,700) moved(110,690) ended(120,680) ");
}

// The A key arrives as KEY_BACK, while Escape keeps its own code. Four words in the result for
// five events show that the repeated key-down was dropped.
TEST_F(DesktopWindowTest, EveryKeyIsAKeyForTheGameEscapeIncluded) {
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYUP, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_a);
    key(SDL_KEYDOWN, SDLK_a, true);  // auto-repeat is not a new press
    key(SDL_KEYUP, SDLK_a);
    const std::string esc = std::to_string(int(engine::KeyCode::KEY_ESCAPE));
    const std::string back = std::to_string(int(engine::KeyCode::KEY_BACK));
    EXPECT_EQ(seen_, "press" + esc + " release" + esc + " press" + back + " release" + back + " ");
}

// Minimising and hiding can both be reported for one trip to the background, as can restoring and
// showing for the way back. Each pair must give a single call, which is why the counts stay at 1.
TEST_F(DesktopWindowTest, MinimisingAndRestoringAreTheBackgroundAndForegroundCalls) {
    CountingApp app;
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_HIDDEN);  // already in the background
    EXPECT_TRUE(window_.inBackground());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_SHOWN);
    EXPECT_EQ(app.background, 1);
    EXPECT_EQ(app.foreground, 1);
    EXPECT_FALSE(window_.inBackground());
    windowEvent(SDL_WINDOWEVENT_SHOWN);  // showing a window that was never hidden changes nothing
    EXPECT_EQ(app.foreground, 1);
}

TEST_F(DesktopWindowTest, ClosingTheWindowAsksToQuit) {
    // Losing the focus alone must not end the program.
    EXPECT_TRUE(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(windowEvent(SDL_WINDOWEVENT_CLOSE));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(send(quit));
    // SDL copies the event into its own queue, so this checks the path through pollEvents() as
    // well as the direct one through handle().
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window_.pollEvents());
}

}  // namespace

// A driver counts as asked for when it is named anywhere in the comma-separated list, in upper or
// lower case: "x11,offscreen" asks for offscreen, "x11" does not. An empty request equals none,
// and a null driver or a real one such as x11 gives false.
TEST(DesktopWindowDrivers, OnlyStandInDriversNobodyAskedForCountAsNoDisplay) {
    struct Case {
        const char* driver;
        const char* asked;
        bool noDisplay;
    };
    const Case cases[] = {
        {"offscreen", nullptr, true},  {"dummy", nullptr, true},         {"offscreen", "", true},
        {"offscreen", "x11", true},    {"offscreen", "offscreen", false}, {"dummy", "DUMMY", false},
        {"offscreen", "x11,offscreen", false}, {"x11", nullptr, false},  {"wayland", "", false},
        {nullptr, nullptr, false},
    };
    // Both strings may be null, and streaming a null pointer as text is undefined, hence the
    // replacements in the message.
    for (const Case& c : cases)
        EXPECT_EQ(platform::DesktopWindow::isUnaskedStandInDriver(c.driver, c.asked), c.noDisplay)
            << (c.driver ? c.driver : "null") << " asked " << (c.asked ? c.asked : "null");
}
