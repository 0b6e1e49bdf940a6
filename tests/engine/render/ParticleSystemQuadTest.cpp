/*
 * Follows particle files from plist text to ParticleConfig, to a running ParticleSystemQuad and
 * finally to drawn pixels. A test builds a key/value map, usually by changing a few entries of a
 * still emitter, writes it as an asset and creates the system from that name. Adding the system to
 * the running scene lets the frame helpers advance it, after which particle count, positions and
 * texture are compared with values worked out by hand. The later tests feed in extreme numbers, a
 * texture that inflates enormously and very deep nesting, and expect bounded results or a log
 * line.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>

#include "engine/render/MediaTestSupport.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/render/ParticleConfig.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/base/Random.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/TestClock.h"

using engine::ParticleConfig;
using engine::ParticleSystemQuad;

namespace {

/// A plist particle file from key/value pairs (numbers as <real>, the rest as <string>).
std::string plist(const std::map<std::string, std::string>& values) {
    // Values are pasted in without XML escaping, so they must not contain < or &.
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [k, v] : values) {
        // This tests only which characters occur: "-1" and "0.75" become <real>, while "1e99",
        // "inf" and an empty value become <string>. The parser therefore meets some bad numbers as
        // strings.
        bool number = !v.empty() && v.find_first_not_of("-0123456789.") == std::string::npos;
        out += "  <key>" + k + "</key>\n  ";
        out += number ? "<real>" + v + "</real>\n" : "<string>" + v + "</string>\n";
    }
    return out + "</dict>\n</plist>\n";
}

/// A still emitter: 10 particles a second, each living 1 s, no motion.
std::map<std::string, std::string> stillEmitter() {
    // Returned as a map so that a test can override single keys. Keys left out, such as speed,
    // take the config's defaults, and with no emission rate the 10 particles and 1 s life give 10
    // a second.
    return {{"maxParticles", "10"}, {"particleLifespan", "1"}, {"duration", "-1"},
            {"startParticleSize", "10"}, {"finishParticleSize", "10"}, {"startColorRed", "1"},
            {"startColorGreen", "0"}, {"startColorBlue", "0"}, {"startColorAlpha", "1"},
            {"finishColorRed", "1"}, {"finishColorGreen", "0"}, {"finishColorBlue", "0"},
            {"finishColorAlpha", "1"}, {"emitterType", "0"}};
}

// Adds a seeded random generator and a running scene to the temp folder fixture, plus helpers that
// write assets where the search path finds them.
class ParticleSystemQuadTest : public media_test::TempFolderTest {
protected:
    void SetUp() override {
        // The base must go first: it resets the director, which would undo a scene started
        // earlier, and it creates the folder the helpers write to.
        TempFolderTest::SetUp();
        // Variances draw on random numbers, so a fixed seed keeps the runs repeatable.
        engine::seedRandom(1234);
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
    }
    void writeAsset(const std::string& name, const std::string& text) {
        // ASSERT leaves only this helper, so a test carries on after a failed write and will see
        // it as a failed load.
        ASSERT_TRUE(engine::FileUtils::writeAtFullPath(assets_ + name, reinterpret_cast<const uint8_t*>(text.data()),
                                                       text.size()));
    }
    void writePng(const std::string& name, int w, int h) {
        engine::Image img;
        // Opaque white leaves the particle's own colour unchanged when the two are multiplied, so
        // drawn pixels show the start colour directly.
        auto px = media_test::solidPixels(w, h, {255, 255, 255, 255});
        ASSERT_TRUE(img.initWithRawData(px.data(), w, h));
        auto bytes = img.encode(engine::Image::Format::PNG);
        ASSERT_TRUE(engine::FileUtils::writeAtFullPath(assets_ + name, bytes.data(), bytes.size()));
    }
    ParticleSystemQuad* addSystem(const std::map<std::string, std::string>& values, const std::string& name = "p.plist") {
        // The file has to exist before create looks it up by name. Calls that use the default name
        // overwrite the same file, so tests that need several files pass their own names.
        writeAsset(name, plist(values));
        ParticleSystemQuad* system = ParticleSystemQuad::create(name);
        if (system) scene_->addChild(system);
        return system;
    }
    engine::Scene* scene_ = nullptr;
};

TEST_F(ParticleSystemQuadTest, PlistValuesReachTheEmitter) {
    // The values differ from one another wherever a mix-up is likely, so a key read into the wrong
    // field shows up below.
    writeAsset("fW_2.plist", plist({
                                  {"maxParticles", "150"},
                                  {"emitterType", "0"},
                                  {"duration", "0.75"},
                                  {"particleLifespan", "1.5"},
                                  {"particleLifespanVariance", "0.25"},
                                  {"angle", "90"},
                                  {"angleVariance", "360"},
                                  {"speed", "120"},
                                  {"speedVariance", "30"},
                                  {"gravityx", "5"},
                                  {"gravityy", "-200"},
                                  {"radialAcceleration", "-10"},
                                  {"radialAccelVariance", "2"},
                                  {"tangentialAcceleration", "15"},
                                  {"tangentialAccelVariance", "3"},
                                  {"startParticleSize", "32"},
                                  {"startParticleSizeVariance", "4"},
                                  {"finishParticleSize", "8"},
                                  {"finishParticleSizeVariance", "1"},
                                  {"startColorRed", "1"},
                                  {"startColorGreen", "0.5"},
                                  {"startColorBlue", "0.25"},
                                  {"startColorAlpha", "1"},
                                  {"startColorVarianceRed", "0.1"},
                                  {"finishColorRed", "0"},
                                  {"finishColorAlpha", "0"},
                                  {"finishColorVarianceBlue", "0.2"},
                                  {"sourcePositionVariancex", "20"},
                                  {"sourcePositionVariancey", "6"},
                                  {"blendFuncSource", "770"},
                                  {"blendFuncDestination", "1"},
                                  {"textureFileName", "star.png"},
                              }));
    ParticleConfig c;
    ASSERT_TRUE(ParticleConfig::loadFromFile("fW_2.plist", c));
    EXPECT_EQ(c.mode, ParticleConfig::Mode::GRAVITY);
    EXPECT_EQ(c.maxParticles, 150);
    EXPECT_FLOAT_EQ(c.duration, 0.75f);
    EXPECT_FLOAT_EQ(c.life, 1.5f);
    EXPECT_FLOAT_EQ(c.lifeVar, 0.25f);
    EXPECT_FLOAT_EQ(c.angle, 90);
    EXPECT_FLOAT_EQ(c.angleVar, 360);
    EXPECT_FLOAT_EQ(c.speed, 120);
    EXPECT_FLOAT_EQ(c.speedVar, 30);
    // Gravity arrives as two separate keys and is joined into one vector. Both numbers are exact
    // as floats, so plain equality works.
    EXPECT_EQ(c.gravity, engine::Vec2(5, -200));
    EXPECT_FLOAT_EQ(c.radialAccel, -10);
    EXPECT_FLOAT_EQ(c.radialAccelVar, 2);
    EXPECT_FLOAT_EQ(c.tangentialAccel, 15);
    EXPECT_FLOAT_EQ(c.tangentialAccelVar, 3);
    EXPECT_FLOAT_EQ(c.startSize, 32);
    EXPECT_FLOAT_EQ(c.startSizeVar, 4);
    EXPECT_FLOAT_EQ(c.endSize, 8);
    EXPECT_FLOAT_EQ(c.endSizeVar, 1);
    EXPECT_FLOAT_EQ(c.startColor.g, 0.5f);
    EXPECT_FLOAT_EQ(c.startColor.b, 0.25f);
    EXPECT_FLOAT_EQ(c.startColorVar.r, 0.1f);
    EXPECT_FLOAT_EQ(c.endColor.r, 0.0f);
    EXPECT_FLOAT_EQ(c.endColor.a, 0.0f);
    EXPECT_FLOAT_EQ(c.endColorVar.b, 0.2f);
    EXPECT_EQ(c.posVar, engine::Vec2(20, 6));
    // The two blend numbers are not compared one by one; together they must come out as this
    // single flag.
    EXPECT_TRUE(c.additive);
    EXPECT_EQ(c.textureFileName, "star.png");
    // No emission rate in the file: as many a second as live at once.
    auto* system = ParticleSystemQuad::createWithConfig(c);
    // 150 particles over a life of 1.5 s give 100 a second.
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 100.0f);
}

TEST_F(ParticleSystemQuadTest, RadiusModeValues) {
    writeAsset("ring.plist", plist({{"maxParticles", "20"},
                                    {"emitterType", "1"},
                                    {"maxRadius", "100"},
                                    {"maxRadiusVariance", "10"},
                                    {"minRadius", "5"},
                                    {"minRadiusVariance", "1"},
                                    {"rotatePerSecond", "180"},
                                    {"rotatePerSecondVariance", "20"},
                                    {"emissionRate", "7"}}));
    ParticleConfig c;
    ASSERT_TRUE(ParticleConfig::loadFromFile("ring.plist", c));
    EXPECT_EQ(c.mode, ParticleConfig::Mode::RADIUS);
    // The file's maximum radius is where a particle starts and its minimum radius is where it
    // ends, so the names change from max and min to start and end.
    EXPECT_FLOAT_EQ(c.startRadius, 100);
    EXPECT_FLOAT_EQ(c.startRadiusVar, 10);
    EXPECT_FLOAT_EQ(c.endRadius, 5);
    EXPECT_FLOAT_EQ(c.endRadiusVar, 1);
    EXPECT_FLOAT_EQ(c.rotatePerSecond, 180);
    EXPECT_FLOAT_EQ(c.rotatePerSecondVar, 20);
    // A rate given in the file is kept, and not replaced by one worked out from particle count and
    // life.
    EXPECT_FLOAT_EQ(c.emissionRate, 7);
    // The file has no duration key, so the emitter must default to running without end.
    EXPECT_FLOAT_EQ(c.duration, ParticleConfig::DURATION_INFINITY);
}

TEST_F(ParticleSystemQuadTest, BrokenOrMissingFileGivesAnEmptySystem) {
    struct Case {
        const char* what;
        const char* text;  // null: no file at all
    } cases[] = {
        {"missing", nullptr},
        {"not xml", "this is not <xml"},
        {"truncated", "<plist><dict><key>maxParticles</key><real>10</real>"},
        {"no dict", "<plist><array/></plist>"},
        {"not a particle file", "<plist><dict><key>name</key><string>x</string></dict></plist>"},
        {"key without value", "<plist><dict><key>maxParticles</key></dict></plist>"},
        {"empty", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each case keeps one case's file from serving another; for the missing
        // case the name is simply never written.
        std::string name = "broken" + std::to_string(n++) + ".plist";
        // This tests the pointer, not the text: the "empty" case still writes a file, of zero
        // bytes.
        if (c.text) writeAsset(name, c.text);
        size_t before = logLines_.size();
        ParticleSystemQuad* system = ParticleSystemQuad::create(name);
        // A failed load still yields an object, so callers need not check for null; isLoaded tells
        // the two apart.
        ASSERT_NE(system, nullptr);
        EXPECT_FALSE(system->isLoaded());
        EXPECT_GT(logLines_.size(), before);
        // Playing the unloaded system for 30 frames shows that it can sit in a scene and emits
        // nothing.
        scene_->addChild(system);
        testing_support::runFrames(30);
        EXPECT_EQ(system->getParticleCount(), 0u);
    }
    // Bad numbers fall back to the default instead of poisoning the emitter.
    ParticleConfig c;
    // One unusable value does not reject the file: parse still succeeds, with 10000 particles in
    // place of 1e99 and a speed of 0 in place of "fast".
    EXPECT_TRUE(ParticleConfig::parse(plist({{"maxParticles", "1e99"}, {"speed", "fast"}}), "odd", c));
    EXPECT_EQ(c.maxParticles, 10000);
    EXPECT_FLOAT_EQ(c.speed, 0.0f);
}

TEST_F(ParticleSystemQuadTest, EmitsAtItsRateUpToItsMaximum) {
    auto* system = addSystem(stillEmitter());
    ASSERT_TRUE(system->isLoaded());
    testing_support::runSeconds(0.5);
    // Half a second at 10 a second makes 5, and the margin of 1 allows for where the frame steps
    // fall.
    EXPECT_NEAR(static_cast<int>(system->getParticleCount()), 5, 1);
    testing_support::runSeconds(2.0);
    // Each lives 1 s at 10 a second: never more than the maximum of 10.
    EXPECT_NEAR(static_cast<int>(system->getParticleCount()), 10, 1);
    // The check above would let 11 pass, so the maximum gets its own strict test.
    EXPECT_LE(system->getParticleCount(), 10u);
    EXPECT_TRUE(system->isActive());
}

TEST_F(ParticleSystemQuadTest, FiniteSystemStopsAndStaysUnlessAskedToGo) {
    for (bool autoRemove : {false, true}) {
        SCOPED_TRACE(autoRemove ? "auto remove" : "stays");
        auto values = stillEmitter();
        values["duration"] = "0.5";
        auto* system = addSystem(values);
        // An extra reference is needed because automatic removal takes the system out of its
        // parent, which could destroy it before the checks below. It is given back at the end of
        // the loop body.
        system->retain();
        system->setAutoRemoveOnFinish(autoRemove);
        testing_support::runSeconds(0.4);
        EXPECT_TRUE(system->isActive());
        // 0.6 s have now passed. Emission ended at 0.5 s, but even the first particles have not
        // reached their 1 s life, so some must still be alive.
        testing_support::runSeconds(0.2);
        EXPECT_FALSE(system->isActive());
        size_t left = system->getParticleCount();
        EXPECT_GT(left, 0u);
        testing_support::runSeconds(0.3);
        EXPECT_LE(system->getParticleCount(), left);  // no new ones
        // At 1.9 s the last particles, emitted at about 0.5 s, are long gone, and only now may
        // automatic removal have taken place.
        testing_support::runSeconds(1.0);
        EXPECT_EQ(system->getParticleCount(), 0u);
        EXPECT_EQ(system->getParent() != nullptr, !autoRemove);
        // In the automatic case the parent is already gone, so this call must also cope with a
        // system that has none.
        system->removeFromParent();
        system->release();
    }
}

TEST_F(ParticleSystemQuadTest, GravityAndSpeedMoveParticles) {
    auto values = stillEmitter();
    // A single particle with a 10 s life cannot be replaced during the run, and the rate of 100
    // brings it out within about 0.01 s, so its flight time is nearly the whole run time.
    values["maxParticles"] = "1";
    values["particleLifespan"] = "10";
    values["emissionRate"] = "100";
    values["gravityy"] = "-100";
    values["speed"] = "30";
    values["angle"] = "0";
    auto* system = addSystem(values);
    testing_support::runFrames(1);  // scheduled: first step next frame
    testing_support::runSeconds(1.0);
    ASSERT_EQ(system->getParticleCount(), 1u);
    const auto& p = system->getParticles()[0];
    // About one second of flight: x = 30 t, y = -100 t^2 / 2.
    EXPECT_NEAR(p.pos.x, 30.0f, 3.0f);
    // The tolerance of a tenth covers the first frames and the error of moving in steps.
    EXPECT_NEAR(p.pos.y, -50.0f, 5.0f);
}

TEST_F(ParticleSystemQuadTest, RadiusModeCirclesTheEmitter) {
    auto* system = addSystem({{"maxParticles", "1"},
                              {"particleLifespan", "10"},
                              {"emissionRate", "100"},
                              {"emitterType", "1"},
                              {"maxRadius", "40"},
                              {"minRadius", "40"},
                              {"rotatePerSecond", "90"},
                              {"angle", "0"},
                              {"startParticleSize", "4"}});
    // Start and end radius are both 40, so the distance must stay constant while the angle grows
    // by 90 degrees a second. After 1.1 s it is near 99 degrees, where y is about 39.5; the limit
    // of 30 accepts roughly 49 to 131 degrees.
    testing_support::runSeconds(1.1);
    ASSERT_EQ(system->getParticleCount(), 1u);
    const auto& p = system->getParticles()[0];
    EXPECT_NEAR(p.pos.length(), 40.0f, 0.1f);
    EXPECT_GT(p.pos.y, 30.0f);  // about a quarter turn counter-clockwise from +x
}

TEST_F(ParticleSystemQuadTest, TextureComesFromTheFileTheEmbeddedDataOrASprite) {
    // The three systems below go through the texture sources in turn: a file that exists, embedded
    // data when the file is missing, and a placeholder when both fail.
    writePng("star.png", 4, 4);
    auto values = stillEmitter();
    values["textureFileName"] = "star.png";
    auto* named = addSystem(values, "a.plist");
    ASSERT_NE(named->getTexture(), nullptr);
    EXPECT_FALSE(named->getTexture()->isPlaceholder());
    EXPECT_EQ(named->getTexture()->getPixelsWide(), 4);

    // A 3 x 2 blue PNG, gzip, base64, as particle editors embed it.
    values["textureFileName"] = "not_shipped.png";
    values["textureImageData"] =
        "H4sIAAAAAAACA+sM8HPn5ZLiYmBg4PX0cAkC0sxAzMTBBiTnlqRJASkBTxfHkIo5yQkJP/"
        "7LN060YOjv4v56/fSsIqAcg6ern8s6p4QmAF48cY5JAAAA";
    auto* embedded = addSystem(values, "b.plist");
    ASSERT_NE(embedded->getTexture(), nullptr);
    // The width tells the sources apart: 3 can only be the embedded picture, as star.png is 4
    // wide. Index 2 on the next line is the blue byte of the first RGBA pixel.
    EXPECT_EQ(embedded->getTexture()->getPixelsWide(), 3);
    EXPECT_EQ(embedded->getTexture()->getPixels()[2], 255);

    values["textureImageData"] = "@@@not base64@@@";
    // The file name is still the missing one and now the data cannot be decoded either. The system
    // must get a usable placeholder, and the log must name the file.
    auto* missing = addSystem(values, "c.plist");
    ASSERT_NE(missing->getTexture(), nullptr);
    EXPECT_TRUE(missing->getTexture()->isPlaceholder());
    EXPECT_GE(logCount("not_shipped.png"), 1);

    auto* sprite = engine::Sprite::create("star.png");
    // A texture set by hand replaces the placeholder and is shared with the sprite, not copied.
    missing->setTexture(sprite->getTexture());
    EXPECT_EQ(missing->getTexture(), sprite->getTexture());
}

TEST_F(ParticleSystemQuadTest, ParticlesAreDrawnAndFreeOnesStayWhereTheyWereEmitted) {
    // The visible size equals the render target, so one scene unit is one pixel and positions can
    // be read back directly.
    engine::Director::getInstance()->setVisibleSize(engine::Size(64, 48));
    engine::Renderer renderer;
    ASSERT_TRUE(renderer.createHeadless(64, 48));
    writePng("dot.png", 8, 8);
    auto values = stillEmitter();
    values["maxParticles"] = "1";
    values["particleLifespan"] = "10";
    values["emissionRate"] = "100";
    values["textureFileName"] = "dot.png";
    // This one keeps the default position type, in contrast to the grouped system below.
    auto* free = addSystem(values, "free.plist");
    free->setPosition(16, 24);
    auto* grouped = addSystem(values, "grouped.plist");
    grouped->setPositionType(ParticleSystemQuad::PositionType::GROUPED);
    grouped->setPosition(48, 24);
    testing_support::runSeconds(0.3);
    ASSERT_EQ(free->getParticleCount(), 1u);
    ASSERT_EQ(grouped->getParticleCount(), 1u);

    // Both emitters move up by 16 after their particle is out. The particles are 10 wide, covering
    // y 19 to 29 before and 35 to 45 after, so the old and new places do not overlap. No frame is
    // run in between, so the difference must come from drawing alone.
    free->setPosition(16, 40);
    grouped->setPosition(48, 40);
    renderer.drawFrame(scene_);
    engine::Image img;
    ASSERT_TRUE(renderer.readPixels(img));
    EXPECT_EQ(media_test::pixelAt(img, 16, 24).r, 255);  // stayed behind
    EXPECT_EQ(media_test::pixelAt(img, 16, 40).r, 0);
    EXPECT_EQ(media_test::pixelAt(img, 48, 24).r, 0);  // moved along
    EXPECT_EQ(media_test::pixelAt(img, 48, 40).r, 255);
    EXPECT_EQ(media_test::pixelAt(img, 48, 40).g, 0);
}


// --- hostile particle files ---------------------------------------------------------

/// gzip of `size` zero bytes, base64: a texture that claims far more than it weighs.
std::string gzipBombBase64(size_t size) {
    // Zeroed fields make zlib use its default allocator. Adding 16 to the window bits selects a
    // gzip wrapper instead of a zlib one.
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> zeros(1u << 20, 0), packed;
    uint8_t out[1 << 16];
    // Input goes in as whole blocks of 1 MiB, so a size that is not a multiple is rounded up. For
    // 64 MiB the loop runs 64 times, and the result is only about 65 KB because zeros pack at
    // roughly 1000 to 1.
    for (size_t fed = 0; fed < size; fed += zeros.size()) {
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(zeros.size());
        // Only the last block may finish the stream; finishing earlier would end it before all the
        // input was fed.
        const int flush = fed + zeros.size() >= size ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means deflate may hold more, so it is called again until some room
        // is left over.
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            deflate(&z, flush);
            packed.insert(packed.end(), out, out + (sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < packed.size(); i += 3) {
        uint32_t v = static_cast<uint32_t>(packed[i]) << 16;
        if (i + 1 < packed.size()) v |= static_cast<uint32_t>(packed[i + 1]) << 8;
        if (i + 2 < packed.size()) v |= packed[i + 2];
        // A digit is written if its first bit lies inside the data, and otherwise padding. With
        // one byte left there are 8 bits: digits 0 and 1 start at bits 0 and 6, while 2 and 3
        // start at 12 and 18 and become "=".
        for (int k = 0; k < 4; ++k) text += i * 8 + k * 6 < packed.size() * 8 ? digits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

TEST_F(ParticleSystemQuadTest, HostileFilesPlayWithoutCrashingOrEatingMemory) {
    engine::Director::getInstance()->setVisibleSize(engine::Size(64, 48));
    engine::Renderer renderer;
    ASSERT_TRUE(renderer.createHeadless(64, 48));
    writePng("dot.png", 8, 8);
    // The changes are laid over a working emitter, so each case differs from a good file only in
    // the keys it lists.
    struct Case {
        const char* what;
        std::map<std::string, std::string> changes;
        const char* logged;  // a log line it must give, or ""
    };
    const Case cases[] = {
        {"huge speeds and variances",
         {{"speed", "1000000000"}, {"speedVariance", "1000000000"}, {"gravityx", "1000000000"},
          {"radialAcceleration", "1000000000"}, {"tangentialAccelVariance", "1000000000"},
          {"sourcePositionVariancex", "1000000000"}, {"rotationEndVariance", "1000000000"}},
         ""},
        {"radius mode thrown far", {{"emitterType", "1"}, {"maxRadius", "1000000000"},
                                    {"maxRadiusVariance", "1000000000"}, {"rotatePerSecond", "1000000000"}}, ""},
        {"particles thousands of units wide",
         {{"startParticleSize", "20000"}, {"finishParticleSize", "1000000000"}, {"rotationEnd", "45"}}, ""},
        {"numbers that are no numbers", {{"speed", "inf"}, {"startParticleSize", "nan"}}, "not a number"},
        {"embedded texture inflating to 64 MB",
         {{"textureFileName", ""}, {"textureImageData", gzipBombBase64(64u << 20)}}, "inflates past"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto values = stillEmitter();
        values["textureFileName"] = "dot.png";
        values["maxParticles"] = "50";
        values["emissionRate"] = "100";
        // The changes go in last so that they can also replace the defaults set just above, as the
        // embedded texture case does by emptying the file name.
        for (const auto& [k, v] : c.changes) values[k] = v;
        // Loading already writes log lines, so the log must be cleared before the system is
        // created.
        logLines_.clear();
        auto* system = addSystem(values, "hostile" + std::to_string(n++) + ".plist");
        ASSERT_NE(system, nullptr);
        system->setPosition(32, 24);
        // Every step is followed by a draw, so positions and sizes made from extreme numbers also
        // pass through the renderer.
        for (int frame = 0; frame < 30; ++frame) {
            testing_support::runFrames(1);
            renderer.drawFrame(scene_);
        }
        // The system must go on emitting despite the bad values. In the size check that follows,
        // 128 is twice the visible width of 64, and a size that is not a number fails as well,
        // since such comparisons are false.
        EXPECT_GT(system->getParticleCount(), 0u);
        // The largest a particle may be is what a screen can show: twice the longer side.
        for (const auto& p : system->getParticles()) ASSERT_LE(p.size, 128.0f);
        if (*c.logged) {
            EXPECT_GE(logCount(c.logged), 1) << c.logged;
        }
        // Taken out so that the next case draws only its own particles.
        system->removeFromParent();
    }
}

TEST_F(ParticleSystemQuadTest, DeeplyNestedFileIsRefusedNotRecursedInto) {
    std::string text = "<plist>";
    // None of the 200000 elements is closed, so the text is invalid in any case. What matters is
    // that the parser reports this instead of using up the stack with a call for each level.
    for (int i = 0; i < 200000; ++i) text += "<dict>";
    writeAsset("deep.plist", text);
    ParticleSystemQuad* system = ParticleSystemQuad::create("deep.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_FALSE(system->isLoaded());
    EXPECT_GE(logCount("not valid XML"), 1);
}

}  // namespace
