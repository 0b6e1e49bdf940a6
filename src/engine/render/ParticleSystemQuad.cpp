/*
 * Simulates an emitter on the CPU; drawing is done elsewhere from the particle list. The create
 * functions build a node from a particle file or a ready config, and scheduling it makes update
 * the per-frame driver. One update emits what is due, ages and moves the living particles, drops
 * the dead ones and may take the node out of the scene. Emission draws the random values once and
 * turns start/end pairs into per-second deltas, so later frames need only additions. The config is
 * read live in both phases, so changing it can affect particles that already exist.
 */
#include "engine/render/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

/// Uniform in [-1, 1].
float randomMinus1To1() { return static_cast<float>(random32()) / 4294967295.0f * 2.0f - 1.0f; }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

/// The largest particle worth drawing: twice the longer side of the screen, in design
/// units. Anything larger only costs memory (a software renderer makes a surface of
/// the particle's size to turn it).
float largestParticleSize() {
    // A visible size of zero, as before a screen is set up, would clamp particles to nothing, so a
    // fixed limit stands in. A 1024 x 768 screen gives 2048.
    const Size visible = Director::getInstance()->getVisibleSize();
    const float side = std::max(visible.width, visible.height);
    return side > 0.0f ? 2.0f * side : 4096.0f;
}

// Draws a separate random number for each channel, so hue and alpha vary independently. The clamp
// keeps a wide variance inside 0..1: base 0.9 with variance 0.3 can reach 1.2 and becomes 1.0.
Color4F varied(const Color4F& base, const Color4F& var) {
    return {clamp01(base.r + var.r * randomMinus1To1()), clamp01(base.g + var.g * randomMinus1To1()),
            clamp01(base.b + var.b * randomMinus1To1()), clamp01(base.a + var.a * randomMinus1To1())};
}

}  // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* system = new ParticleSystemQuad();
    if (!system->initWithFile(plistFile)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystemQuad* ParticleSystemQuad::createWithConfig(const ParticleConfig& config) {
    auto* system = new ParticleSystemQuad();
    if (!system->initWithConfig(config)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystemQuad::~ParticleSystemQuad() {
    if (texture_) texture_->release();
}

bool ParticleSystemQuad::initWithFile(const std::string& plistFile) {
    ParticleConfig config;
    bool ok = ParticleConfig::loadFromFile(plistFile, config);
    // A broken file still gives a node, so the scene around it works; it just emits nothing.
    if (!initWithConfig(ok ? config : ParticleConfig())) return false;
    // Set after initWithConfig, which sets loaded_ to true; the other order would report a broken
    // file as loaded.
    loaded_ = ok;
    if (ok) loadTextureFromConfig(plistFile);
    return true;
}

bool ParticleSystemQuad::initWithConfig(const ParticleConfig& config) {
    if (!Node::init()) return false;
    config_ = config;
    loaded_ = true;
    particles_.reserve(static_cast<size_t>(config_.maxParticles));
    scheduleUpdate();
    return true;
}

// Lifetimes, velocities and deltas of living particles stay as emitted, but advance reads the
// mode, gravity and source position from here, so those act on them at once. The texture is left
// as it was.
void ParticleSystemQuad::setConfig(const ParticleConfig& config) { config_ = config; }

// Tries a named file beside the plist, then the same name by itself, then the image embedded in
// the plist. When none of these works, a non-empty name still goes to the texture cache, and an
// empty one leaves the system without a texture.
void ParticleSystemQuad::loadTextureFromConfig(const std::string& plistName) {
    const std::string& name = config_.textureFileName;
    auto& files = FileUtils::getInstance();
    // A texture named in a particle file sits beside it.
    std::string folder;
    if (size_t slash = plistName.rfind('/'); slash != std::string::npos) folder = plistName.substr(0, slash + 1);
    if (!name.empty() && FileUtils::isPlainName(name)) {
        for (const std::string& candidate : {folder + name, name}) {
            if (files.isFileExist(candidate)) {
                setTexture(candidate);
                return;
            }
        }
    }
    if (!config_.textureImageData.empty()) {
        // Keyed by the plist name, so a second system from the same file finds the texture in the
        // cache and skips decoding.
        std::string key = "embedded:" + plistName;
        Texture2D* cached = TextureCache::getInstance().getTextureForKey(key);
        if (!cached) {
            std::vector<uint8_t> bytes = config_.decodeEmbeddedImage();
            Image image;
            if (!bytes.empty() && image.initWithImageData(bytes.data(), bytes.size())) {
                cached = Texture2D::createWithImage(image);
                TextureCache::getInstance().addTexture(key, cached);
            }
        }
        if (cached) {
            setTexture(cached);
            return;
        }
        log("ParticleSystemQuad: embedded texture of %s ignored", plistName.c_str());
    }
    if (name.empty()) {
        log("ParticleSystemQuad: %s names no texture, drawing plain quads", plistName.c_str());
        return;
    }
    setTexture(name);  // the cache gives the placeholder and its log line
}

// texture_ holds a reference of its own, which the destructor gives back.
void ParticleSystemQuad::setTexture(Texture2D* texture) { assignRetained(texture_, texture); }

void ParticleSystemQuad::setTexture(const std::string& fileName) {
    setTexture(TextureCache::getInstance().addImage(fileName));
}

void ParticleSystemQuad::setTextureWithImage(const Image& image) { setTexture(Texture2D::createWithImage(image)); }

float ParticleSystemQuad::getEmissionRate() const {
    // Without an explicit rate, the emitter spreads its maximum count over one lifetime: 50
    // particles living 2 seconds give 25 per second, which about keeps the system full. A life of
    // zero gives rate 0, and update then emits nothing.
    if (config_.emissionRate > 0.0f) return config_.emissionRate;
    return config_.life > 0.0f ? static_cast<float>(config_.maxParticles) / config_.life : 0.0f;
}

void ParticleSystemQuad::stopSystem() {
    active_ = false;
    // Dropping the saved-up time means a later start does not begin with a particle left over from
    // before the stop.
    emitCounter_ = 0.0f;
}

void ParticleSystemQuad::resetSystem() {
    active_ = true;
    elapsed_ = 0.0f;
    emitCounter_ = 0.0f;
    particles_.clear();
}

// Fills one particle from the config and appends it. The caller checks the limit on the count;
// nothing here does.
void ParticleSystemQuad::emitOne() {
    const ParticleConfig& c = config_;
    Particle p;
    // A variance larger than the life can give zero. Such a particle is removed in the update that
    // emitted it, before it is drawn.
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * randomMinus1To1());
    p.pos = {c.sourcePosition.x + c.posVar.x * randomMinus1To1(),
             c.sourcePosition.y + c.posVar.y * randomMinus1To1()};
    switch (positionType_) {
        // The node's place is recorded at birth in world or parent space, so the renderer can
        // cancel later movement of the node. GROUPED records nothing and so follows the node.
        case PositionType::FREE: p.origin = convertToWorldSpace(Vec2::ZERO); break;
        case PositionType::RELATIVE: p.origin = getPosition(); break;
        case PositionType::GROUPED: p.origin = Vec2::ZERO; break;
    }
    // Divisor for the deltas below; 1 stands in for a zero lifetime to avoid dividing by zero.
    float life = p.timeToLive > 0.0f ? p.timeToLive : 1.0f;

    p.color = varied(c.startColor, c.startColorVar);
    Color4F end = varied(c.endColor, c.endColorVar);
    // Change per second: red going from 0.2 to 1.0 over 2 seconds gives 0.4.
    p.deltaColor = {(end.r - p.color.r) / life, (end.g - p.color.g) / life, (end.b - p.color.b) / life,
                    (end.a - p.color.a) / life};

    const float largest = largestParticleSize();
    p.size = std::clamp(c.startSize + c.startSizeVar * randomMinus1To1(), 0.0f, largest);
    // With the marker value deltaSize keeps its default of zero, so the size stays constant. The
    // marker must be tested before any arithmetic, or it would be taken for a real size.
    if (c.endSize != ParticleConfig::SAME_AS_START) {
        float endSize = std::clamp(c.endSize + c.endSizeVar * randomMinus1To1(), 0.0f, largest);
        p.deltaSize = (endSize - p.size) / life;
    }
    p.spin = c.startSpin + c.startSpinVar * randomMinus1To1();
    float endSpin = c.endSpin + c.endSpinVar * randomMinus1To1();
    p.deltaSpin = (endSpin - p.spin) / life;

    float angle = (c.angle + c.angleVar * randomMinus1To1()) * kDegToRad;
    if (c.mode == ParticleConfig::Mode::GRAVITY) {
        float speed = c.speed + c.speedVar * randomMinus1To1();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * randomMinus1To1();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * randomMinus1To1();
    } else {
        float startRadius = c.startRadius + c.startRadiusVar * randomMinus1To1();
        float endRadius = c.endRadius == ParticleConfig::SAME_AS_START
                              ? startRadius
                              : c.endRadius + c.endRadiusVar * randomMinus1To1();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / life;
        p.angle = angle;
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * randomMinus1To1()) * kDegToRad;
        // Replaces the position chosen above: in this mode posVar has no effect, and the particle
        // starts on its circle around the source.
        p.pos = c.sourcePosition + Vec2(std::cos(angle), std::sin(angle)) * p.radius;
    }
    particles_.push_back(p);
}

// Moves one living particle by dt. Gravity mode integrates a velocity; the other mode recomputes
// the position from angle and radius, so no position error builds up.
void ParticleSystemQuad::advance(Particle& p, float dt, float largestSize) const {
    if (config_.mode == ParticleConfig::Mode::GRAVITY) {
        Vec2 radial;
        // At the exact origin there is no direction away from it. The zero vector then switches
        // off both radial and tangential pull for this step, and a division by zero is avoided.
        if (p.pos.x != 0.0f || p.pos.y != 0.0f) radial = p.pos / p.pos.length();
        // The radial direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity;
        // Velocity changes before position, so the acceleration already acts in this same step.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.pos = config_.sourcePosition + Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::clamp(p.size + p.deltaSize * dt, 0.0f, largestSize);
    p.spin += p.deltaSpin * dt;
}

void ParticleSystemQuad::update(float dt) {
    if (dt <= 0.0f) return;
    if (active_) {
        float rate = getEmissionRate();
        size_t max = static_cast<size_t>(std::max(0, config_.maxParticles));
        if (rate > 0.0f && particles_.size() < max) {
            float interval = 1.0f / rate;
            emitCounter_ += dt;
            // Emits one particle per full interval and keeps the rest. At 10 per second the
            // interval is 0.1, so a frame of 0.25 emits two and leaves about 0.05 for the next
            // frame.
            while (particles_.size() < max && emitCounter_ > interval) {
                emitOne();
                emitCounter_ -= interval;
            }
            // Keep a long frame from queueing a burst for later.
            emitCounter_ = std::min(emitCounter_, interval);
        }
        elapsed_ += dt;
        // A negative duration never ends. Stopping affects emission alone; the loop below still
        // ages the living particles.
        if (config_.duration >= 0.0f && elapsed_ > config_.duration) stopSystem();
    }
    // Looked up once here rather than per particle, as it is the same for the whole frame.
    const float largest = largestParticleSize();
    for (Particle& p : particles_) {
        // Particles emitted above are aged and moved in this pass too.
        p.timeToLive -= dt;
        if (p.timeToLive > 0.0f) advance(p, dt, largest);
    }
    // remove_if keeps the survivors in emission order, so overlapping particles do not change
    // places when one dies.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.timeToLive <= 0.0f; }),
                     particles_.end());

    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && getParent()) {
        // Stay alive until the end of the frame: the scheduler is still calling us.
        retain();
        autorelease();
        removeFromParent();
    }
}

}  // namespace engine
