// Application: the game's application object. The platform creates the view,
// then calls these hooks; the game derives from it and the platform drives it.
#pragma once

namespace engine {

/// What the game asks of the GL context (kept for the platform to honour).
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

class Application {
public:
    /// The one application object, or null before it is made.
    static Application* getInstance();

    virtual ~Application();
    /// Asked once before the view is made.
    virtual void initGLContextAttrs() {}
    /// The view exists; build the first scene. False aborts start-up.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The app went to the background (window minimised or hidden).
    virtual void applicationDidEnterBackground() = 0;
    /// The app came back to the foreground.
    virtual void applicationWillEnterForeground() = 0;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

protected:
    /// Registers this object as the one application object.
    Application();
};

}  // namespace engine
