#include "app/AppInit.h"

#include <memory>

#include "app/AppDelegate.h"
#include "engine/base/Log.h"

namespace {

// The one application object, kept for the life of the process. The holder
// itself is never destroyed: tearing the object down during static destruction
// would shut the audio engine down after its own statics may be gone, so only
// appShutdown destroys it.
std::unique_ptr<AppDelegate>& holder() {
    static auto* app = new std::unique_ptr<AppDelegate>();
    return *app;
}

// Debug priority, tagged like the phone's system log.
void logDebug(const char* tag, const char* text) { engine::log("D/%s: %s", tag, text); }

}  // namespace

void appInit(engine::HostEnv*) {
    logDebug("main", "appInit");
    holder() = std::make_unique<AppDelegate>();
}

AppDelegate* appDelegate() { return holder().get(); }

void appShutdown() { holder().reset(); }
