// AppInit: the init hook the platform calls once at start, before it asks the
// application object for its GL context attributes and finishes launching.
#pragma once

class AppDelegate;

namespace engine {
class HostEnv;
}

/// Logs its one start line and makes the application object, kept for the life
/// of the process. A second call replaces (and destroys) the object held before.
/// env is the starting thread's host environment; the game keeps nothing of it.
void appInit(engine::HostEnv* env = nullptr);
/// The application object made by appInit, or null.
AppDelegate* appDelegate();
/// Destroys the application object (shutting the audio engine down); for the
/// end of the desktop program and for tests.
void appShutdown();
