/*
 * Keeps one stored on/off flag and brings the audio engine and a screen's Sound button in line
 * with it. store only writes the flag, so code that toggles the setting must change the audio and
 * call showImage itself.
 */
#include "app/SoundSetting.h"

#include "engine/services/AudioEngine.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "engine/services/UserDefault.h"

namespace {
constexpr const char* kKey = "isSound";
constexpr const char* kMusic = "background music.mp3";
}  // namespace

bool SoundSetting::isOn() { return engine::UserDefault::getInstance()->getBoolForKey(kKey); }

void SoundSetting::store(bool on) { engine::UserDefault::getInstance()->setBoolForKey(kKey, on); }

void SoundSetting::showImage(engine::MenuItemImage* soundItem, bool on) {
    if (!soundItem) return;
    const char* file = on ? "BT_Sound.png" : "BT_Mute.png";
    soundItem->setSelectedImage(engine::Sprite::create(file));
    soundItem->setNormalImage(engine::Sprite::create(file));
}

void SoundSetting::applyAtStart(engine::MenuItemImage* soundItem) {
    auto* audio = engine::AudioEngine::getInstance();
    if (isOn()) {
        // Keeps the track from starting over each time a screen opens.
        if (audio->isBackgroundMusicPlaying()) return;
        audio->playBackgroundMusic(kMusic, true);
        audio->setEffectsVolume(1.0f);
        showImage(soundItem, true);
    } else {
        audio->pauseBackgroundMusic();
        audio->setEffectsVolume(0.0f);
        showImage(soundItem, false);
    }
}
