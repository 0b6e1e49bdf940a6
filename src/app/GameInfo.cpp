// The game library's identity; the rest of the app lives beside it.
namespace app {
const char* gameName() { return "Pellowick"; }
}  // namespace app
