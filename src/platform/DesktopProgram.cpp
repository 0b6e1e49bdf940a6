#include "platform/DesktopProgram.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <memory>
#include <thread>

#include "app/AppInit.h"
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "engine/scene/Application.h"
#include "engine/services/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/services/UserDefault.h"
#include "platform/DesktopDialogs.h"
#include "platform/DesktopWindow.h"
#include "platform/GameLoop.h"
#include "platform/HostActivity.h"
#include "platform/InputScript.h"
#include "platform/LaunchOptions.h"
#include "platform/MixerAudioBackend.h"
#include "platform/MonkeyInput.h"
#include "platform/StartScenes.h"
#include "platform/UserFolders.h"

namespace platform {
namespace {

// A monkey run logs the live engine objects this often (frames: 10 s of game time).
constexpr uint64_t kLiveSampleFrames = 600;

// Notes the live nodes and engine objects every 10 s of game time, with the scene
// they were counted in: a soak compares counts taken in the same scene. During a
// fade two scenes are alive, so a sample that falls due then waits for its end.
class LiveObjectLog {
public:
    void beforeStep(uint64_t frame) {
        if (frame > 0 && frame % kLiveSampleFrames == 0) due_ = true;
        auto* director = engine::Director::getInstance();
        if (!due_ || director->isInTransition() || !director->getRunningScene()) return;
        due_ = false;
        engine::log("monkey: nodes alive %ld, engine objects %ld, at frame %llu in %s", engine::Node::liveNodeCount(),
                    engine::Ref::liveObjectCount(), static_cast<unsigned long long>(frame),
                    director->getRunningSceneName().c_str());
    }

private:
    bool due_ = false;
};

// Headless, steps run back to back, far faster than any network answers: a
// step with requests under way first waits a little for one of them, so a
// local web service's answers come within the game time they would take in
// a window, and screenshots of promotions are repeatable.
constexpr auto kNetworkWaitPerStep = std::chrono::milliseconds(250);

void waitForTheNetwork() {
    auto* client = engine::HttpClient::getInstance();
    auto* queue = engine::Director::getInstance()->getGameThreadQueue();
    const auto until = std::chrono::steady_clock::now() + kNetworkWaitPerStep;
    while (client->getPendingCount() > 0 && queue->pendingCount() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

const char* endName(GameLoop::End end) {
    switch (end) {
        case GameLoop::End::FrameLimit: return "time up";
        case GameLoop::End::GameEnded: return "the game ended";
        case GameLoop::End::WindowClosed: return "window closed";
    }
    return "?";
}

bool setUpFolders(const LaunchOptions& options) {
    auto& files = engine::FileUtils::getInstance();
    std::string data = options.dataDir.empty() ? UserFolders::defaultDataFolder() : options.dataDir;
    if (data.back() != '/') data += '/';
    if (!UserFolders::makeFolders(data)) {
        engine::log("pellowick: cannot create the data folder %s", data.c_str());
        return false;
    }
    // The file layer compares absolute paths against its roots; hand it one.
    if (char* real = realpath(data.c_str(), nullptr)) {
        data = std::string(real) + "/";
        std::free(real);
    }
    files.setWritablePath(data);
    engine::UserDefault::getInstance()->setFolder(data);

    for (const auto& dir : options.assetDirs) {
        const std::string why = UserFolders::whyNotAFolder(dir);
        if (!why.empty()) engine::log("pellowick: asset folder %s %s", dir.c_str(), why.c_str());
    }
    std::vector<std::string> assets = UserFolders::assetFolders(options.assetDirs, files.getProgramFolder());
    if (assets.empty()) {
        engine::log("pellowick: no assets folder found; pictures show as placeholders "
                    "(tools/make-placeholder-assets writes some)");
    } else {
        files.setSearchPaths(assets);
    }
    engine::log("pellowick: data folder %s; assets from %s", data.c_str(),
                assets.empty() ? "nowhere" : assets.front().c_str());
    return true;
}

// The view: a window with an accelerated renderer (software when there is
// none), or an offscreen picture when headless or when no window can be had.
struct View {
    DesktopWindow window;
    SDL_Renderer* windowRenderer = nullptr;
    engine::Renderer renderer;
    bool headless = true;

    bool open(const LaunchOptions& options) {
        headless = options.headless || !DesktopWindow::displayNamed();
        if (!headless && window.open(AppSettings::kViewName, options.width, options.height)) {
            windowRenderer = SDL_CreateRenderer(window.sdlWindow(), -1,
                                                SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            const char* kind = "accelerated";
            if (!windowRenderer) {
                engine::log("pellowick: no accelerated renderer (%s); drawing in software", SDL_GetError());
                windowRenderer = SDL_CreateRenderer(window.sdlWindow(), -1, SDL_RENDERER_SOFTWARE);
                kind = "software";
            }
            if (windowRenderer && renderer.attach(windowRenderer)) {
                engine::log("pellowick: window %dx%d, %s renderer", options.width, options.height, kind);
                return true;
            }
            engine::log("pellowick: cannot draw in the window (%s); running headless", SDL_GetError());
            close();
        }
        headless = true;
        if (!renderer.createHeadless(options.width, options.height)) return false;
        engine::log("pellowick: headless %dx%d", options.width, options.height);
        return true;
    }

    void close() {
        renderer.detach();
        if (windowRenderer) SDL_DestroyRenderer(windowRenderer);
        windowRenderer = nullptr;
        window.close();
    }
};

// The game's own start, before the view: the init hook and the GL context attributes.
engine::Application* initGame() {
    appInit();
    engine::Application* app = engine::Application::getInstance();
    if (app) app->initGLContextAttrs();
    return app;
}

// With the view open: the director's view, the drawing hook, launching finished,
// and the start scene a monkey run asked for.
bool launchGame(engine::Application* app, View& view, const LaunchOptions& options) {
    auto* director = engine::Director::getInstance();
    director->setVisibleSize(engine::Size(static_cast<float>(options.width), static_cast<float>(options.height)));
    director->setVisibleOrigin(engine::Vec2(0.0f, 0.0f));
    director->setHasView(true);
    view.renderer.installInDirector();
    if (!app) {
        engine::log("pellowick: no application object; running an empty scene");
        director->runWithScene(engine::Scene::create());
        return true;
    }
    if (!app->applicationDidFinishLaunching()) {
        engine::log("pellowick: the game did not finish launching");
        return false;
    }
    // The title screen is up; a start other than the title fades over to its scene.
    if (const auto* start = StartScenes::named(options.startScene); start && start->routerEntry != ScreenManager::onSplash) {
        engine::log("pellowick: starting in %s", start->name);
        start->enter();
    }
    return true;
}

// The phone's start-up: init hook, GL context attributes, the view, launching finished.
bool startGame(View& view, DesktopDialogs& dialogs, const LaunchOptions& options) {
    engine::Application* app = initGame();
    if (!view.open(options)) return false;
    dialogs.setWindow(view.headless ? nullptr : view.window.sdlWindow());
    // Sound before launching: the title screen starts its music as it opens.
    if (!view.headless) {
        if (auto out = MixerAudioBackend::open()) engine::AudioEngine::getInstance()->setBackend(std::move(out));
    }
    return launchGame(app, view, options);
}

// Scene entries by class name over every start of a run (the director counts one start).
class SceneTally {
public:
    void add(const std::vector<std::pair<std::string, uint64_t>>& entries) {
        for (const auto& [name, count] : entries) {
            auto it = std::find_if(names_.begin(), names_.end(), [&](const auto& e) { return e.first == name; });
            if (it == names_.end()) names_.emplace_back(name, count);
            else it->second += count;
        }
    }
    uint64_t total() const {
        uint64_t n = 0;
        for (const auto& e : names_) n += e.second;
        return n;
    }
    std::string text() const {
        std::string out;
        for (const auto& [name, count] : names_)
            out += (out.empty() ? "" : ", ") + name + " " + std::to_string(count);
        return out;
    }

private:
    std::vector<std::pair<std::string, uint64_t>> names_;
};

// A monkey run plays on after the game quits: the game goes down as at the program's
// end and starts again as a relaunched app would, on the same data folder and view.
bool restartGame(View& view, HostActivity& host, const LaunchOptions& options, SceneTally& tally) {
    auto* director = engine::Director::getInstance();
    engine::log("pellowick: the game quit; the monkey starts it again");
    tally.add(director->getSceneEntries());
    appShutdown();
    director->reset();
    resetGlobals();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::UserDefault::getInstance()->reload();
    host.restart();
    return launchGame(initGame(), view, options);
}

// One line that two runs with the same seed must print alike: no clock in it.
void printMonkeySummary(const MonkeyInput& monkey, const LaunchOptions& options, const GameLoop& loop,
                        SceneTally tally) {
    using ull = unsigned long long;
    tally.add(engine::Director::getInstance()->getSceneEntries());
    const std::string start = options.startScene.empty() ? "Splash" : options.startScene;
    std::printf("monkey: seed %llu, start %s, frames %llu, touches %llu, key releases %llu, restarts %llu, "
                "scenes entered %llu (%s), nodes alive %ld, engine objects %ld\n",
                static_cast<ull>(monkey.seed()), start.c_str(), static_cast<ull>(loop.frames()),
                static_cast<ull>(monkey.touchesBegun()), static_cast<ull>(monkey.keyReleases()),
                static_cast<ull>(loop.restarts()), static_cast<ull>(tally.total()), tally.text().c_str(),
                engine::Node::liveNodeCount(), engine::Ref::liveObjectCount());
    std::fflush(stdout);
}

double realSeconds() {
    static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

}  // namespace

int DesktopProgram::main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = LaunchOptions::parse(args, error);
    if (!options) {
        std::fprintf(stderr, "pellowick: %s\n", error.c_str());
        return kExitUsage;
    }
    if (options->help) {
        std::fputs(LaunchOptions::usage("pellowick").c_str(), stdout);
        return kExitOk;
    }
    if (options->listScenes) {
        for (const auto& start : StartScenes::all()) std::printf("%s\n", start.name);
        return kExitOk;
    }
    return run(*options);
}

int DesktopProgram::run(const LaunchOptions& options) {
    std::vector<InputEvent> script;
    if (!options.inputFile.empty()) {
        std::string error;
        if (!InputScript::load(options.inputFile, script, error)) {
            std::fprintf(stderr, "pellowick: %s\n", error.c_str());
            return kExitUsage;
        }
    }
    if (!options.webHost.empty() && !AppSettings::setWebServiceHost(options.webHost)) {
        std::fprintf(stderr, "pellowick: --web-host %s was refused\n", options.webHost.c_str());
        return kExitUsage;
    }
    AppSettings::setWebServicePlainHttp(options.webHostPlainHttp);
    if (!setUpFolders(options)) return kExitFailed;
    if (options.monkeySeed) engine::seedRandom(*options.monkeySeed);

    auto* director = engine::Director::getInstance();
    HostActivity host({.online = options.online,
                       .adsAvailable = !options.noAds,
                       .grantVideos = !options.denyVideo,
                       .openLinks = options.openLinks});
    DesktopDialogs dialogs(nullptr, options.openLinks);
    dialogs.install();
    host.setLinkOpener([&dialogs](const std::string& url) { dialogs.openLink(url); });
    host.install();

    View view;
    int status = kExitOk;
    if (!startGame(view, dialogs, options)) {
        status = kExitFailed;
    } else {
        std::unique_ptr<MonkeyInput> monkey;
        if (options.monkeySeed)
            monkey = std::make_unique<MonkeyInput>(*options.monkeySeed, static_cast<float>(options.width),
                                                   static_cast<float>(options.height));

        SceneTally tally;
        LiveObjectLog liveLog;
        GameLoop::Hooks hooks;
        hooks.beforeStep = [&host, &liveLog, monkeyRun = monkey != nullptr, headless = view.headless](uint64_t frame) {
            // Between steps: the last step's autoreleased objects are gone by now.
            if (monkeyRun) liveLog.beforeStep(frame);
            if (headless) waitForTheNetwork();
            host.onFrame(frame);
        };
        if (monkey) hooks.restartGame = [&] { return restartGame(view, host, options, tally); };
        hooks.screenshot = [&view](const std::string& file) { return view.renderer.saveScreenshot(file); };
        if (!view.headless) {
            hooks.pollEvents = [&view] { return view.window.pollEvents(); };
            hooks.present = [&view] { view.renderer.present(); };
            hooks.realClock = realSeconds;
            hooks.wait = [&view](double s) { view.window.waitEvent(s); };
        }
        GameLoop loop(hooks);
        if (options.seconds) loop.setFrameLimit(static_cast<uint64_t>(std::llround(*options.seconds * 60.0)));
        else if (monkey) engine::log("pellowick: a monkey run with no --seconds: running until stopped");
        else if (view.headless) engine::log("pellowick: headless with no --seconds: running until the game ends");
        loop.setDrawSeenFramesOnly(view.headless && !options.drawEveryFrame);
        const size_t scriptSize = script.size();
        loop.setScript(std::move(script));
        loop.setMonkey(monkey.get());
        for (const auto& shot : options.screenshots) loop.addScreenshot(shot.time, shot.file);
        for (double t : options.sceneDumps) loop.addSceneDump(t);

        status = loop.run();
        engine::log("pellowick: %llu frames (%.3f s of game time), %s",
                    static_cast<unsigned long long>(loop.frames()), static_cast<double>(loop.frames()) / 60.0,
                    endName(loop.end()));
        if (!options.inputFile.empty())
            engine::log("pellowick: %zu of %zu scripted events replayed", loop.replayed(), scriptSize);
        if (monkey) printMonkeySummary(*monkey, options, loop, tally);
    }

    // Down in the reverse order of start-up; the sound output goes before SDL does.
    appShutdown();
    director->reset();
    engine::AudioEngine::getInstance()->setBackend(nullptr);
    dialogs.setWindow(nullptr);
    view.close();
    SDL_Quit();
    return status;
}

}  // namespace platform
