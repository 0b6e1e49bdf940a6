// Key codes delivered to keyboard listeners. The game treats any release as Back.
#pragma once

namespace engine {

enum class KeyCode {
    KEY_NONE = 0,
    KEY_BACK = 6,
    KEY_ESCAPE = 7,
    KEY_ANY = 1000,
};

}  // namespace engine
