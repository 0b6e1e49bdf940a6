// The desktop platform library; the window, input and host stand-in live beside it.
namespace platform {
const char* platformName() { return "desktop"; }
}  // namespace platform
