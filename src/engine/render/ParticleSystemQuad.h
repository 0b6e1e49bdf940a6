// ParticleSystemQuad: an emitter of textured, coloured quads, set up from a
// plist particle file (see ParticleConfig).
//
// Particles advance in update(dt), scheduled on the node every frame while it
// runs. A finite system (duration >= 0) stops emitting after its duration;
// its last particles live out their lives, then it stays in the scene, empty,
// unless autoRemoveOnFinish is on (off by default). A missing or broken file
// gives an empty system and a log line. A particle is never larger than twice
// the longer side of the screen, whatever its file says.
//
// Position types: FREE (the default) leaves emitted particles where they were
// emitted in the world when the node moves; RELATIVE moves them with the
// node's parent; GROUPED moves them with the node itself.
#pragma once
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/render/ParticleConfig.h"

namespace engine {

class Image;
class Texture2D;

class ParticleSystemQuad : public Node {
public:
    enum class PositionType { FREE, RELATIVE, GROUPED };

    struct Particle {
        /// Offset from the emission origin, design units.
        Vec2 pos;
        /// The emission origin: world point (FREE), parent-space point (RELATIVE) or zero (GROUPED).
        Vec2 origin;
        Color4F color, deltaColor;
        float size = 0.0f, deltaSize = 0.0f;
        /// Degrees clockwise.
        float spin = 0.0f, deltaSpin = 0.0f;
        float timeToLive = 0.0f;
        // Gravity mode.
        Vec2 dir;
        float radialAccel = 0.0f, tangentialAccel = 0.0f;
        // Radius mode (angle in radians).
        float angle = 0.0f, degreesPerSecond = 0.0f, radius = 0.0f, deltaRadius = 0.0f;
    };

    /// A system from a plist file found through FileUtils (empty when missing or broken).
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* createWithConfig(const ParticleConfig& config);
    ~ParticleSystemQuad() override;

    const ParticleConfig& getConfig() const { return config_; }
    /// Replaces the settings; particles already alive keep going.
    void setConfig(const ParticleConfig& config);
    /// False when the file was missing or broken.
    bool isLoaded() const { return loaded_; }

    void setTexture(Texture2D* texture);
    /// The image's pixels become the texture.
    void setTextureWithImage(const Image& image);
    /// A texture through the texture cache (placeholder when missing).
    void setTexture(const std::string& fileName);
    Texture2D* getTexture() const { return texture_; }

    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    void setDuration(float seconds) { config_.duration = seconds; }
    float getDuration() const { return config_.duration; }
    void setEmissionRate(float perSecond) { config_.emissionRate = perSecond; }
    /// Particles per second actually used.
    float getEmissionRate() const;
    void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }

    /// Stops emitting; living particles finish their lives.
    void stopSystem();
    /// Clears the particles and starts emitting again from time zero.
    void resetSystem();
    /// True while emitting.
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    const std::vector<Particle>& getParticles() const { return particles_; }
    /// Seconds since the system started emitting.
    float getElapsed() const { return elapsed_; }

    void update(float dt) override;
    const char* className() const override { return "ParticleSystemQuad"; }

protected:
    ParticleSystemQuad() = default;
    bool initWithFile(const std::string& plistFile);
    bool initWithConfig(const ParticleConfig& config);

private:
    void loadTextureFromConfig(const std::string& plistName);
    void emitOne();
    void advance(Particle& p, float dt, float largestSize) const;

    ParticleConfig config_;
    bool loaded_ = false;
    Texture2D* texture_ = nullptr;
    std::vector<Particle> particles_;
    PositionType positionType_ = PositionType::FREE;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    float elapsed_ = 0.0f;
    float emitCounter_ = 0.0f;
};

}  // namespace engine
