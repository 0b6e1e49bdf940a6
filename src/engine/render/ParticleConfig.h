// ParticleConfig: everything a particle file says about an emitter.
//
// Read from a plist particle file (the key names are the usual ones of
// particle editors: "maxParticles", "particleLifespan", "gravityx",
// "startColorRed", ...). Sizes and distances are design units, angles are
// degrees counter-clockwise from +x, times are seconds, colours are 0..1.
// Every value has a matching variance: a particle takes value + variance * r
// with r uniform in [-1, 1].
#pragma once
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Vec2.h"

namespace engine {

struct ParticleConfig {
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    /// Seconds; a system with this duration emits until stopped.
    static constexpr float DURATION_INFINITY = -1.0f;
    /// As an end size or end radius: the same as the start.
    static constexpr float SAME_AS_START = -1.0f;

    Mode mode = Mode::GRAVITY;
    int maxParticles = 0;
    /// Particles per second; 0 means maxParticles / life.
    float emissionRate = 0.0f;
    float duration = DURATION_INFINITY;
    float life = 1.0f, lifeVar = 0.0f;
    float angle = 90.0f, angleVar = 0.0f;
    /// Offset of the emission point from the node, and how far a particle may start from it.
    Vec2 sourcePosition, posVar;
    float startSize = 8.0f, startSizeVar = 0.0f;
    float endSize = SAME_AS_START, endSizeVar = 0.0f;
    /// Spin of each particle, degrees clockwise.
    float startSpin = 0.0f, startSpinVar = 0.0f, endSpin = 0.0f, endSpinVar = 0.0f;
    Color4F startColor, startColorVar{0, 0, 0, 0};
    Color4F endColor, endColorVar{0, 0, 0, 0};

    // Gravity mode.
    Vec2 gravity;
    float speed = 0.0f, speedVar = 0.0f;
    float radialAccel = 0.0f, radialAccelVar = 0.0f;
    float tangentialAccel = 0.0f, tangentialAccelVar = 0.0f;

    // Radius mode: particles circle the emission point.
    float startRadius = 0.0f, startRadiusVar = 0.0f;
    float endRadius = SAME_AS_START, endRadiusVar = 0.0f;
    /// Degrees per second, counter-clockwise.
    float rotatePerSecond = 0.0f, rotatePerSecondVar = 0.0f;

    /// Drawn additively (the file's destination blend factor is one).
    bool additive = false;
    std::string textureFileName;
    /// The embedded picture (base64 of gzip of a PNG), used when the file is missing.
    std::string textureImageData;

    /// Parses plist text. False (with a log line naming source) when it is not a particle plist.
    static bool parse(const std::string& plistText, const std::string& source, ParticleConfig& out);
    /// Reads and parses a plist found through FileUtils.
    static bool loadFromFile(const std::string& name, ParticleConfig& out);
    /// Decodes textureImageData into PNG or JPEG bytes; empty (with a log line) if it cannot.
    std::vector<uint8_t> decodeEmbeddedImage() const;
};

}  // namespace engine
