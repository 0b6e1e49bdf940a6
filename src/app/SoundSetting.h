// SoundSetting: the "isSound" setting as every screen's Sound button applies it.
#pragma once

namespace engine {
class MenuItemImage;
}

class SoundSetting {
public:
    /// True when sound is on.
    static bool isOn();
    /// Stores the setting.
    static void store(bool on);
    /// Gives the Sound item the image of the state (both its normal and selected image).
    static void showImage(engine::MenuItemImage* soundItem, bool on);
    /// A screen's start: with sound on and music already playing nothing changes; on and
    /// silent, the title music starts looping with effects at full volume; off, the music
    /// pauses and effects are muted. The item shows the state (it may be null).
    static void applyAtStart(engine::MenuItemImage* soundItem);
};
