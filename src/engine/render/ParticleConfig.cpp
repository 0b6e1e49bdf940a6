#include "engine/render/ParticleConfig.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "engine/services/FileUtils.h"
#include "engine/base/Log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>  // its inflater, for the embedded texture (implementation lives in Image.cpp)
#pragma GCC diagnostic pop

namespace engine {
namespace {

// A particle file is game data, but a typo of a few zeros should not eat the memory.
constexpr int kMaxParticlesCap = 10000;
constexpr size_t kMaxEmbeddedBytes = 16u << 20;
// The blend factor a particle editor writes for "one".
constexpr int kBlendOne = 1;
// Values past this are typos; keeping them finite keeps the arithmetic sane.
constexpr double kLargest = 1e9;

using Values = std::map<std::string, std::string>;

bool readDict(const tinyxml2::XMLElement* dict, Values& out) {
    for (const tinyxml2::XMLElement* key = dict->FirstChildElement("key"); key;
         key = key->NextSiblingElement("key")) {
        const tinyxml2::XMLElement* value = key->NextSiblingElement();
        if (!value || !key->GetText()) return false;
        std::string kind = value->Name();
        std::string& slot = out[key->GetText()];
        const char* text = value->GetText();
        if (kind == "true" || kind == "false")
            slot.assign(1, kind == "true" ? '1' : '0');
        else if (text)
            slot.assign(text);
        else
            slot.clear();
    }
    return true;
}

class Reader {
public:
    explicit Reader(const Values& v) : values_(v) {}
    bool has(const char* key) const { return values_.count(key) != 0; }
    float number(const char* key, float fallback) const {
        auto it = values_.find(key);
        if (it == values_.end()) return fallback;
        char* end = nullptr;
        double d = std::strtod(it->second.c_str(), &end);
        if (end == it->second.c_str() || !std::isfinite(d)) {
            log("ParticleConfig: %s is not a number (\"%s\")", key, it->second.c_str());
            return fallback;
        }
        return static_cast<float>(std::clamp(d, -kLargest, kLargest));
    }
    std::string text(const char* key) const {
        auto it = values_.find(key);
        return it == values_.end() ? std::string() : it->second;
    }
    Color4F colour(const char* prefix, const Color4F& fallback) const {
        std::string p = prefix;
        return {number((p + "Red").c_str(), fallback.r), number((p + "Green").c_str(), fallback.g),
                number((p + "Blue").c_str(), fallback.b), number((p + "Alpha").c_str(), fallback.a)};
    }

private:
    const Values& values_;
};

std::vector<uint8_t> base64Decode(const std::string& text) {
    auto digit = [](unsigned char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : text) {
        if (c == '=') break;
        int d = digit(c);
        if (d < 0) {
            if (std::isspace(c)) continue;
            return {};
        }
        acc = (acc << 6) | static_cast<uint32_t>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    return out;
}

// Returns the offset of the deflate stream inside a gzip member, or 0 when the header is bad.
size_t gzipPayloadOffset(const std::vector<uint8_t>& b) {
    if (b.size() < 18 || b[0] != 0x1f || b[1] != 0x8b || b[2] != 8) return 0;
    uint8_t flags = b[3];
    size_t pos = 10;
    if (flags & 4) {  // extra field
        if (pos + 2 > b.size()) return 0;
        pos += 2 + (b[pos] | (b[pos + 1] << 8));
    }
    for (int bit : {8, 16}) {  // file name, comment: zero-terminated
        if (!(flags & bit)) continue;
        while (pos < b.size() && b[pos] != 0) ++pos;
        ++pos;
    }
    if (flags & 2) pos += 2;  // header crc
    return pos < b.size() ? pos : 0;
}

}  // namespace

bool ParticleConfig::parse(const std::string& plistText, const std::string& source, ParticleConfig& out) {
    out = ParticleConfig();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(plistText.data(), plistText.size()) != tinyxml2::XML_SUCCESS) {
        log("ParticleConfig: %s is not valid XML (%s)", source.c_str(), doc.ErrorStr());
        return false;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* dict = root ? root->FirstChildElement("dict") : doc.FirstChildElement("dict");
    Values values;
    if (!dict || !readDict(dict, values)) {
        log("ParticleConfig: %s has no plist dictionary", source.c_str());
        return false;
    }
    Reader r(values);
    if (!r.has("maxParticles")) {
        log("ParticleConfig: %s is not a particle file (no maxParticles)", source.c_str());
        return false;
    }

    ParticleConfig c;
    float max = r.number("maxParticles", 0.0f);
    c.maxParticles = static_cast<int>(std::clamp(max, 0.0f, static_cast<float>(kMaxParticlesCap)));
    if (max > kMaxParticlesCap) log("ParticleConfig: %s asks for %g particles, using %d", source.c_str(), max, kMaxParticlesCap);
    c.mode = r.number("emitterType", 0.0f) == 1.0f ? Mode::RADIUS : Mode::GRAVITY;
    c.duration = r.number("duration", DURATION_INFINITY);
    if (c.duration < 0.0f) c.duration = DURATION_INFINITY;
    c.life = std::max(0.0f, r.number("particleLifespan", 0.0f));
    c.lifeVar = r.number("particleLifespanVariance", 0.0f);
    c.emissionRate = std::max(0.0f, r.number("emissionRate", 0.0f));
    c.angle = r.number("angle", 0.0f);
    c.angleVar = r.number("angleVariance", 0.0f);
    c.sourcePosition = {r.number("sourcePositionx", 0.0f), r.number("sourcePositiony", 0.0f)};
    c.posVar = {r.number("sourcePositionVariancex", 0.0f), r.number("sourcePositionVariancey", 0.0f)};
    c.startSize = r.number("startParticleSize", 0.0f);
    c.startSizeVar = r.number("startParticleSizeVariance", 0.0f);
    c.endSize = r.number("finishParticleSize", SAME_AS_START);
    c.endSizeVar = r.number("finishParticleSizeVariance", 0.0f);
    c.startSpin = r.number("rotationStart", 0.0f);
    c.startSpinVar = r.number("rotationStartVariance", 0.0f);
    c.endSpin = r.number("rotationEnd", 0.0f);
    c.endSpinVar = r.number("rotationEndVariance", 0.0f);
    c.startColor = r.colour("startColor", {1, 1, 1, 1});
    c.startColorVar = r.colour("startColorVariance", {0, 0, 0, 0});
    c.endColor = r.colour("finishColor", {1, 1, 1, 0});
    c.endColorVar = r.colour("finishColorVariance", {0, 0, 0, 0});

    c.gravity = {r.number("gravityx", 0.0f), r.number("gravityy", 0.0f)};
    c.speed = r.number("speed", 0.0f);
    c.speedVar = r.number("speedVariance", 0.0f);
    c.radialAccel = r.number("radialAcceleration", 0.0f);
    c.radialAccelVar = r.number("radialAccelVariance", 0.0f);
    c.tangentialAccel = r.number("tangentialAcceleration", 0.0f);
    c.tangentialAccelVar = r.number("tangentialAccelVariance", 0.0f);

    c.startRadius = r.number("maxRadius", 0.0f);
    c.startRadiusVar = r.number("maxRadiusVariance", 0.0f);
    c.endRadius = r.number("minRadius", 0.0f);
    c.endRadiusVar = r.number("minRadiusVariance", 0.0f);
    c.rotatePerSecond = r.number("rotatePerSecond", 0.0f);
    c.rotatePerSecondVar = r.number("rotatePerSecondVariance", 0.0f);

    c.additive = static_cast<int>(r.number("blendFuncDestination", 771.0f)) == kBlendOne;
    c.textureFileName = r.text("textureFileName");
    c.textureImageData = r.text("textureImageData");
    out = c;
    return true;
}

bool ParticleConfig::loadFromFile(const std::string& name, ParticleConfig& out) {
    out = ParticleConfig();
    std::string path = FileUtils::getInstance().fullPathForFilename(name);
    if (path.empty()) {
        // Once a name, as for missing sounds: scenes ask for their effects on every use.
        static std::set<std::string> reported;
        if (reported.insert(name).second) log("ParticleConfig: particle file %s not found", name.c_str());
        return false;
    }
    return parse(FileUtils::getInstance().getStringFromFile(path), name, out);
}

std::vector<uint8_t> ParticleConfig::decodeEmbeddedImage() const {
    std::vector<uint8_t> packed = base64Decode(textureImageData);
    if (packed.empty()) {
        log("ParticleConfig: embedded texture is not base64");
        return {};
    }
    // Some editors store the picture unpacked.
    if (packed.size() > 8 && (packed[0] == 0x89 || packed[0] == 0xff)) return packed;
    size_t offset = gzipPayloadOffset(packed);
    if (offset == 0) {
        log("ParticleConfig: embedded texture is not gzip data");
        return {};
    }
    int len = 0;
    char* raw = stbi_zlib_decode_noheader_malloc(reinterpret_cast<const char*>(packed.data() + offset),
                                                 static_cast<int>(packed.size() - offset), &len);
    std::vector<uint8_t> out;
    if (raw && len > 0 && static_cast<size_t>(len) <= kMaxEmbeddedBytes) out.assign(raw, raw + len);
    std::free(raw);  // stb allocates with malloc
    if (out.empty()) log("ParticleConfig: embedded texture does not inflate");
    return out;
}

}  // namespace engine
