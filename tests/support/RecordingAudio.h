// An audio output for tests that plays nothing and notes, by file name (the
// path's last component), every effect started, every effect stopped and every
// piece of music started.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/services/SilentAudioBackend.h"

namespace testing_support {

class RecordingAudio : public engine::SilentAudioBackend {
public:
    /// Any list may be null when a test has no use for it.
    RecordingAudio(std::vector<std::string>* played, std::vector<std::string>* stopped = nullptr,
                   std::vector<std::string>* music = nullptr)
        : played_(played), stopped_(stopped), music_(music) {}

    bool playEffect(unsigned int id, const std::string& path, bool loop, float pitch, float pan,
                    float gain) override {
        files_[id] = std::filesystem::path(path).filename().string();
        if (played_) played_->push_back(files_[id]);
        return engine::SilentAudioBackend::playEffect(id, path, loop, pitch, pan, gain);
    }
    void stopEffect(unsigned int id) override {
        if (auto it = files_.find(id); it != files_.end() && stopped_) stopped_->push_back(it->second);
        engine::SilentAudioBackend::stopEffect(id);
    }
    bool playMusic(const std::string& path, bool loop) override {
        if (music_) music_->push_back(std::filesystem::path(path).filename().string());
        return engine::SilentAudioBackend::playMusic(path, loop);
    }

private:
    std::vector<std::string>* played_;
    std::vector<std::string>* stopped_;
    std::vector<std::string>* music_;
    std::map<unsigned int, std::string> files_;
};

}  // namespace testing_support
