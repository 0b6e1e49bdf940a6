// Set-up for the level 6 tests (the compost machine and the field): the art at
// the sizes the placeholder tool gives it (read from the scenes' own tables in
// tools/placeholder-sizes, 100 x 100 for the rest), the level's sounds and
// particle files, and the moves a child makes: drag a piece to the hopper,
// rub the crank, carry a tool to its target.
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "levels/LevelTestFixture.h"
#include "levels/recycling/Fertilizer_making1.h"
#include "levels/recycling/Fertilizer_making2.h"
#include "popups/RingAlertExtra.h"

namespace levels_test {

using engine::Rect;
using engine::Sprite;
using engine::Vec2;

inline const char* const kFertilizerSounds[] = {"machine_stir.mp3", "put_sugar.mp3", "scrubber.mp3", "pour1.mp3"};
inline const char* const kFertilizerParticles[] = {
    "cloth_stars.plist", "full_clean.plist", "pourCoffee.plist", "successSparkle_small.plist",
    "sandSplash.plist",  "corn_dot.plist",   "waterFunnel.plist",
};

/// The screens every layout test runs on: the design frame and a wide one.
struct FieldScreen {
    const char* name;
    float width, height;
};
inline const FieldScreen kFieldScreens[] = {{"1024x768", 1024, 768}, {"1136x640", 1136, 640}};

class FertilizerTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        if (HasFatalFailure()) return;
        writeAsset("placeholder-size.txt", "100");
        // Every scene's table, as the tool reads them all: some pictures are shared between scenes.
        const std::filesystem::path tables = std::string(PELLOWICK_SOURCE_DIR) + "/tools/placeholder-sizes";
        for (const char* scene : {"Fertilizer_making1", "Fertilizer_making2"})
            ASSERT_TRUE(std::filesystem::exists(tables / (std::string(scene) + ".txt"))) << scene;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(tables))
            if (entry.path().extension() == ".txt") files.push_back(entry.path());
        std::sort(files.begin(), files.end());  // the tool's order: a later table wins
        for (const std::filesystem::path& file : files) writePlaceholderSizes(file);
        writeImage("level_complted.png", 474, 340);
        writeSounds(kFertilizerSounds);
        for (const char* p : kFertilizerParticles) writeParticle(p);
        engine::UserDefault::getInstance()->setBoolForKey("isSound", true);
    }

    void TearDown() override {
        if (compost_) compost_->release();
        compost_ = nullptr;
        LevelTest::TearDown();
    }

    /// Every "size NAME WxH" line of a placeholder size table as an image of that size.
    void writePlaceholderSizes(const std::filesystem::path& table) {
        std::ifstream in(table);
        ASSERT_TRUE(in) << "cannot read " << table;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line.substr(0, line.find('#')));
            std::string kind, name, size;
            if (!(words >> kind >> name >> size) || kind != "size") continue;
            const size_t x = size.find('x');
            writeImage(name, std::stoi(size.substr(0, x)), std::stoi(size.substr(x + 1)));
        }
    }

    /// A fresh director at the screen size; nothing has run yet.
    void freshDirector(const engine::Size& visible) {
        auto* director = engine::Director::getInstance();
        director->reset();
        director->setVisibleSize(visible);
        LevelNumber = 6;
        indexScene = 1;
    }

    // --- the compost machine ----------------------------------------------------------------------

    /// The compost scene running on a fresh director; no frame has run yet.
    Fertilizer_making1* startCompost(const engine::Size& visible = engine::Size(1024, 768)) {
        freshDirector(visible);
        if (compost_) compost_->release();
        engine::Scene* scene = Fertilizer_making1::createScene();
        compost_ = dynamic_cast<Fertilizer_making1*>(scene->getChildren().front());
        compost_->retain();
        engine::Director::getInstance()->runWithScene(scene);
        return compost_;
    }
    /// Runs until the story has closed and the feeding has started with touches on.
    int closeCompostStory() {
        const int frames = testing_support::runUntil(
            [this] { return compost_->hasStarted() && compost_->isTouchEnabled(); }, 60 * 15);
        runFrames(1);  // the drag hint starts
        return frames;
    }
    const Fertilizer_making1::Parts& compostParts() const { return compost_->parts(); }
    Sprite* piece(int i) const { return compostParts().pieces[i]; }

    /// Drags piece i (touched at its centre) to the hopper; the piece jumps in on the last move.
    void feedPiece(int i, int steps = 6) {
        testing_support::drag(piece(i)->getPosition(), compostParts().hopperZone->getPosition(), steps);
    }
    /// Feeds every piece, in index order, waiting for the touches to come back after each.
    void feedAll() {
        for (int i = 0; i < Fertilizer_making1::kPieceCount; ++i) {
            feedPiece(i);
            testing_support::runUntil([this] { return compost_->isTouchEnabled(); }, 60);
        }
    }
    /// Finger down near the wheel, then `moves` move events, one a frame, alternating
    /// between two points one unit apart over crank path point `point`; the finger stays down.
    void rubCrank(int moves, int point = 0) {
        const Vec2 at = compost_->crankPoint(point);
        testing_support::touchDown(at);
        runFrames(1);
        for (int i = 0; i < moves; ++i) {
            testing_support::touchMove(at + Vec2(static_cast<float>(i % 2), 0));
            runFrames(1);
        }
    }
    void lift(const Vec2& at = Vec2(10, 10)) {
        testing_support::touchUp(at);
        runFrames(1);
    }

    /// The field layer of the shown scene (the one a fade leads to), or null.
    static Fertilizer_making2* shownField() {
        engine::Scene* scene = shownScene();
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren())
            if (auto* field = dynamic_cast<Fertilizer_making2*>(child)) return field;
        return nullptr;
    }

    Fertilizer_making1* compost_ = nullptr;
};

}  // namespace levels_test
