// AppDelegate: the game's application object. The platform drives it through
// its life cycle; launching sets up the director, the first-run settings and
// the title screen.
#pragma once
#include "engine/scene/Application.h"

class AppDelegate : public engine::Application {
public:
    AppDelegate() = default;
    /// Shuts the audio engine down.
    ~AppDelegate() override;

    /// Launching finished: director set-up, orientation, first-run settings, title screen.
    bool applicationDidFinishLaunching() override;
    /// Stops the frame loop and pauses the music and every effect.
    void applicationDidEnterBackground() override;
    /// Restarts the frame loop; the music follows the "isSound" setting.
    void applicationWillEnterForeground() override;
    /// 8 bits each of red, green, blue and alpha, 24 depth, 8 stencil, no multisampling.
    void initGLContextAttrs() override;

private:
    static void recordOrientation();
    static void writeFirstRunSettings();
};
