// Set-up and moves for the sorting level tests: the level's art written at
// sizes of its own (pieces of unlike widths, so the belt spacing shows; a drop
// zone that is not square), and helpers that play the belt the way a child
// would: wait for a piece, put a finger on it and drag it to a bin.
#pragma once
#include <string>

#include "engine/scene/Sprite.h"
#include "levels/LevelTestFixture.h"
#include "levels/recycling/GarbageShorting.h"
#include "popups/RingAlertExtra.h"

namespace levels_test {

using engine::Rect;
using engine::Sprite;
using engine::Vec2;

struct SortingArt {
    const char* file;
    int width, height;
};
inline const SortingArt kSortingArt[] = {
    {"sorting_bg.png", 1024, 768},      {"sorting_belt1.png", 1024, 260}, {"sorting_belt2.png", 1024, 260},
    {"sorting_belt3.png", 1024, 260},   {"detectSpr_img.png", 90, 70},    {"Indication_Hand.png", 60, 80},
    {"BT_Menu.png", 90, 90},            {"BT_Home.png", 90, 90},          {"BT_Sound.png", 90, 90},
    {"BT_Mute.png", 90, 90},            {"BT_Level_MoreApps.png", 90, 90}, {"level_complted.png", 474, 340},
    {"BT_done.png", 160, 70},           {"black_screen.png", 1024, 768},
};
inline const char* const kSortingSounds[] = {"throw.mp3"};
inline const char* const kSortingParticles[] = {"successSparkle_small.plist", "full_clean.plist"};

/// Width of piece i's picture: 70 to 110, so neighbours are rarely alike.
inline int pieceWidth(int i) { return 70 + (i * 7) % 41; }
inline int pieceHeight(int i) { return 60 + (i * 3) % 30; }

/// The screens every geometry test runs on: scaleX, scaleY and minScale differ on the second.

class SortingTest : public LevelTest {
protected:
    using G = GarbageShorting;

    void SetUp() override {
        LevelTest::SetUp();
        if (HasFatalFailure()) return;
        for (const SortingArt& a : kSortingArt) writeImage(a.file, a.width, a.height);
        for (int bin = 1; bin <= 4; ++bin)
            for (int piece = 1; piece <= 3; ++piece)
                writeImage("sorting_bin" + std::to_string(bin) + "_" + std::to_string(piece) + ".png",
                           240 + 10 * bin, 200 - 10 * piece);
        for (int i = 0; i < G::kItemCount; ++i) writeImage(G::itemImage(i), pieceWidth(i), pieceHeight(i));
        writeSounds(kSortingSounds);
        for (const char* p : kSortingParticles) writeParticle(p);
        engine::UserDefault::getInstance()->setBoolForKey("isSound", true);
        LevelNumber = 5;
    }

    void TearDown() override {
        if (level_) level_->release();
        level_ = nullptr;
        LevelTest::TearDown();
    }

    /// A fresh director running the sorting scene; no frame has run yet.
    GarbageShorting* start(const engine::Size& visible = engine::Size(1024, 768)) {
        auto* director = engine::Director::getInstance();
        director->reset();
        director->setVisibleSize(visible);
        if (level_) level_->release();
        engine::Scene* scene = G::createScene();
        level_ = dynamic_cast<G*>(scene->getChildren().front());
        level_->retain();
        director->runWithScene(scene);
        return level_;
    }

    /// Runs the story until the belt runs and the start's own delayed touches-on is over
    /// (the pieces are still off-screen then); returns the frames until the story closed.
    int closeIntro() {
        const int closed = testing_support::runUntil([this] { return level_->hasStarted(); }, 60 * 15);
        runSeconds(0.2);
        return closed;
    }

    RingAlertExtra* popup(int mode) const {
        for (engine::Node* child : level_->getChildren())
            if (auto* alert = dynamic_cast<RingAlertExtra*>(child); alert && alert->getMode() == mode) return alert;
        return nullptr;
    }

    Sprite* piece(int i) const { return level_->getBeltItem(i); }
    Sprite* copy(int i) const { return level_->getDragCopy(i); }
    /// Piece i's centre on the screen (GL).
    Vec2 onScreen(int i) const { return level_->getBeltOverlay()->convertToWorldSpace(piece(i)->getPosition()); }
    /// Bin k's drop zone centre on the screen.
    Vec2 zoneOf(int bin) const { return level_->getDropZone(bin)->getPosition(); }

    /// Puts piece i on the belt so that its centre is at the screen point (the belt carries it on).
    void placeOnBelt(int i, const Vec2& screen) {
        piece(i)->setPosition(level_->getBeltOverlay()->convertToNodeSpace(screen));
    }

    /// Runs frames until piece i's centre has come to screen x; false if it never does.
    bool waitForPiece(int i, float x) {
        testing_support::runUntil([&] { return onScreen(i).x >= x; }, 60 * 60);
        return onScreen(i).x >= x;
    }

    /// Finger down on piece i where it is now (delivered in the next frame).
    void grab(int i) {
        finger_ = onScreen(i);
        testing_support::touchDown(finger_);
        runFrames(1);
    }
    /// `steps` moves, one a frame, from where the finger is to `to`.
    void moveFinger(const Vec2& to, int steps = 4) {
        const Vec2 from = finger_;
        for (int s = 1; s <= steps; ++s) {
            finger_ = from + (to - from) * (static_cast<float>(s) / static_cast<float>(steps));
            testing_support::touchMove(finger_);
            runFrames(1);
        }
    }
    void lift() {
        testing_support::touchUp(finger_);
        runFrames(1);
    }
    void waitForTouches() { testing_support::runUntil([this] { return level_->isTouchEnabled(); }, 60 * 5); }

    /// Sorts piece i: brought under the finger at a free spot on the belt, dragged to its
    /// own bin, and the drop's animations waited out.
    void sort(int i) {
        placeOnBelt(i, Vec2(level_->getBeltOverlay()->getPositionX(), onScreen(i).y));
        grab(i);
        moveFinger(zoneOf(G::binOf(i)));
        lift();
        waitForTouches();
    }

    G* level_ = nullptr;
    Vec2 finger_;
};

}  // namespace levels_test
