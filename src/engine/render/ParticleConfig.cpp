/*
 * Turns plist text into a ParticleConfig and unpacks the texture picture embedded in it. Data
 * flows from the XML tree into a flat map of strings, and from there through typed lookups with
 * fallbacks into the fields. Structural problems fail the whole parse, whereas a missing or
 * unreadable number just takes its fallback. The embedded picture stays as text during parsing and
 * is decoded separately, on request, from base64 and then usually gzip.
 */
#include "engine/render/ParticleConfig.h"

#include <tinyxml2.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "engine/services/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

// A particle file is game data, but a typo of a few zeros should not eat the memory.
constexpr int kMaxParticlesCap = 10000;
// 16 MiB, or 16777216 bytes: the most an embedded texture may inflate to.
constexpr size_t kMaxEmbeddedBytes = 16u << 20;
// The blend factor a particle editor writes for "one".
constexpr int kBlendOne = 1;
// Values past this are typos; keeping them finite keeps the arithmetic sane.
constexpr double kLargest = 1e9;

using Values = std::map<std::string, std::string>;

// Flattens a plist dict by pairing each key element with the element right after it. An empty key,
// or a last key with no value, fails the whole dictionary; a repeated key keeps its last value.
bool readDict(const tinyxml2::XMLElement* dict, Values& out) {
    for (const tinyxml2::XMLElement* key = dict->FirstChildElement("key"); key;
         key = key->NextSiblingElement("key")) {
        const tinyxml2::XMLElement* value = key->NextSiblingElement();
        if (!value || !key->GetText()) return false;
        std::string kind = value->Name();
        std::string& slot = out[key->GetText()];
        const char* text = value->GetText();
        // Booleans carry their value in the tag name, so they are stored as "1" or "0", which
        // number() can read like other values. Elements without direct text, such as a nested
        // dict, become an empty string.
        if (kind == "true" || kind == "false")
            slot.assign(1, kind == "true" ? '1' : '0');
        else if (text)
            slot.assign(text);
        else
            slot.clear();
    }
    return true;
}

// Typed lookups over the parsed map. It holds a reference only, so the map must outlive the
// reader.
class Reader {
public:
    explicit Reader(const Values& v) : values_(v) {}
    bool has(const char* key) const { return values_.count(key) != 0; }
    // A missing key returns the fallback silently; text that does not start with a number, or is
    // infinite or NaN, returns it with a log line. Trailing characters are ignored, so "12px"
    // reads as 12.
    float number(const char* key, float fallback) const {
        auto it = values_.find(key);
        if (it == values_.end()) return fallback;
        char* end = nullptr;
        double d = std::strtod(it->second.c_str(), &end);
        if (end == it->second.c_str() || !std::isfinite(d)) {
            log("ParticleConfig: %s is not a number (\"%s\")", key, it->second.c_str());
            return fallback;
        }
        // Limits the magnitude before narrowing to float: 1e12 becomes 1e9. NaN has to be rejected
        // earlier, because clamp would not stop it.
        return static_cast<float>(std::clamp(d, -kLargest, kLargest));
    }
    std::string text(const char* key) const {
        auto it = values_.find(key);
        return it == values_.end() ? std::string() : it->second;
    }
    // Each channel is looked up separately, so a file giving only "startColorRed" keeps the
    // fallback for the other three.
    Color4F colour(const char* prefix, const Color4F& fallback) const {
        std::string p = prefix;
        return {number((p + "Red").c_str(), fallback.r), number((p + "Green").c_str(), fallback.g),
                number((p + "Blue").c_str(), fallback.b), number((p + "Alpha").c_str(), fallback.a)};
    }

private:
    const Values& values_;
};

// Decodes up to the first '=' or the end of the text, skipping whitespace. Another foreign
// character gives an empty result, which the caller treats as failure.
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
        // Each character adds six bits and a byte leaves once eight are waiting. For "TW", 19 and
        // 22 give 19*64+22 = 1238 with 12 bits; shifting right by 4 yields 77, and 4 bits remain.
        // Bits already written drift up and are cut off by the uint8_t cast.
        acc = (acc << 6) | static_cast<uint32_t>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    return out;
}

enum class Inflated { Ok, NotGzip, TooLarge };

/// Inflates a gzip member into out, stopping as soon as it would pass `cap` bytes:
/// a small file can claim gigabytes.
Inflated inflateGzip(const std::vector<uint8_t>& packed, size_t cap, std::vector<uint8_t>& out) {
    out.clear();
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return Inflated::NotGzip;  // 16: gzip wrapping only
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    uint8_t chunk[64 * 1024];
    // Starts as the failure value, so the breaks for corrupt or truncated data need not set it.
    Inflated result = Inflated::NotGzip;
    for (;;) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        int rc = inflate(&z, Z_NO_FLUSH);
        size_t produced = sizeof chunk - z.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        // Checked before the append, so out never grows past cap; output of exactly cap bytes is
        // still accepted.
        if (out.size() + produced > cap) {
            result = Inflated::TooLarge;
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (rc == Z_STREAM_END) {
            result = Inflated::Ok;
            break;
        }
        if (produced == 0 && z.avail_in == 0) break;  // cut short
    }
    // All breaks from the loop arrive here, so zlib's state is released on success and failure
    // alike.
    inflateEnd(&z);
    if (result != Inflated::Ok) out.clear();
    return result;
}

}  // namespace

// Resets out first and fills a local copy that is assigned only at the end, so a failed parse
// leaves the defaults and never a half-read configuration.
bool ParticleConfig::parse(const std::string& plistText, const std::string& source, ParticleConfig& out) {
    out = ParticleConfig();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(plistText.data(), plistText.size()) != tinyxml2::XML_SUCCESS) {
        log("ParticleConfig: %s is not valid XML (%s)", source.c_str(), doc.ErrorStr());
        return false;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
    // Accepts a dict inside a plist element, or a bare dict at the top level when there is no
    // plist element.
    const tinyxml2::XMLElement* dict = root ? root->FirstChildElement("dict") : doc.FirstChildElement("dict");
    Values values;
    if (!dict || !readDict(dict, values)) {
        log("ParticleConfig: %s has no plist dictionary", source.c_str());
        return false;
    }
    Reader r(values);
    // The one required key; it tells a particle file from other plists that parse equally well.
    if (!r.has("maxParticles")) {
        log("ParticleConfig: %s is not a particle file (no maxParticles)", source.c_str());
        return false;
    }

    ParticleConfig c;
    float max = r.number("maxParticles", 0.0f);
    // 50000 becomes 10000 and is logged below; -5 becomes 0 without a message.
    c.maxParticles = static_cast<int>(std::clamp(max, 0.0f, static_cast<float>(kMaxParticlesCap)));
    if (max > kMaxParticlesCap) log("ParticleConfig: %s asks for %g particles, using %d", source.c_str(), max, kMaxParticlesCap);
    c.mode = r.number("emitterType", 0.0f) == 1.0f ? Mode::RADIUS : Mode::GRAVITY;
    c.duration = r.number("duration", DURATION_INFINITY);
    // Folds all negative durations into the one value that means endless, so later code can
    // compare for equality.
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
    // A file without this key gets the -1 marker, so particles keep their start size instead of
    // shrinking to 0.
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

    // Radius mode runs from the file's maximum to its minimum: maxRadius is the start and
    // minRadius the end.
    c.startRadius = r.number("maxRadius", 0.0f);
    c.startRadiusVar = r.number("maxRadiusVariance", 0.0f);
    c.endRadius = r.number("minRadius", 0.0f);
    c.endRadiusVar = r.number("minRadiusVariance", 0.0f);
    c.rotatePerSecond = r.number("rotatePerSecond", 0.0f);
    c.rotatePerSecondVar = r.number("rotatePerSecondVariance", 0.0f);

    // The fallback differs from kBlendOne, so a file that omits the key is not additive.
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
        // insert() reports true only for a name not yet in the set, which limits the message to
        // once per name.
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
    std::vector<uint8_t> out;
    switch (inflateGzip(packed, kMaxEmbeddedBytes, out)) {
        case Inflated::Ok: break;
        case Inflated::NotGzip: log("ParticleConfig: embedded texture is not gzip data, or is cut short"); break;
        case Inflated::TooLarge:
            log("ParticleConfig: embedded texture inflates past %zu bytes; ignored", kMaxEmbeddedBytes);
            break;
    }
    // After either failure inflateGzip() has cleared out, so the caller receives an empty vector.
    return out;
}

}  // namespace engine
