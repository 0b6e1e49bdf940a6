// The multi-mode pop-up: what each mode shows, how each one closes and what it
// leaves in the protocol globals; the story intro and the level-complete panel.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/render/ParticleSystemQuad.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/ProgressTimer.h"
#include "popups/PopupTestFixture.h"

namespace popups_test {
namespace {

/// File names of every sprite in the subtree (menu items' images included).
void collectFiles(const engine::Node* n, std::set<std::string>& out) {
    // Nodes without a file name are passed over, so an empty string never enters the set and
    // upsets the exact comparisons made with it.
    if (auto* s = dynamic_cast<const engine::Sprite*>(n); s && !s->getFileName().empty())
        out.insert(s->getFileName());
    // The walk goes on below nodes that are not sprites, which is how pictures inside layers,
    // menus and menu items are reached.
    for (const engine::Node* child : n->getChildren()) collectFiles(child, out);
}

// Visibility and scale are not looked at, so a hidden piece counts as shown here: BT_done.png is
// in the set although it starts invisible at scale 0. Two sprites drawn from one file leave a
// single entry.
std::set<std::string> filesShown(const engine::Node* n) {
    std::set<std::string> files;
    collectFiles(n, files);
    return files;
}

// The file set is compared for equality, so an extra picture fails a case just as a missing one
// does.
struct ModeCase {
    const char* name;
    int mode;
    int level;       // LevelNumber when opened
    int indexScene;  // where the player is
    std::set<std::string> files;
};

// The exit prompt has two rows because the same mode builds a different panel with other buttons
// on the title (indexScene 0) and in a level (indexScene 1). The loading row leaves out
// loadnig_line_inside.png: the bar hands that sprite out through getSprite(), and the walk follows
// children only.
const ModeCase kModeCases[] = {
    {"story, two pictures", ExtraStoryIntro, 2, 1,
     {"black_screen.png", "story2.png", "story_boy1.png", "story2_1.png", "story_girl1.png"}},
    {"story, boy alone", ExtraStoryIntro, 5, 1, {"black_screen.png", "story5.png", "story_boy1.png"}},
    {"level complete", ExtraLevelComplete, 4, 1, {"black_screen.png", "level_complted.png", "BT_done.png"}},
    {"exit prompt on the title", ExtraExitPrompt, 0, 0,
     {"black_screen.png", "Alert_Exit2.png", "BT_Yes.png", "BT_No.png"}},
    {"exit prompt in a level", ExtraExitPrompt, 3, 1,
     {"black_screen.png", "Alert_Exit.png", "web_close.png", "BT_Not-now.png", "BT_Rate-us.png"}},
    {"video offer", ExtraVideoOffer, 7, 1, {"black_screen.png", "Alert_video_ad.png", "BT_Yes.png", "BT_No.png"}},
    {"social links", ExtraSocialLinks, 0, 0,
     {"black_screen.png", "social_media_alert.png", "BT_facebook.png", "BT_twitter.png", "BT_youtube.png",
      "privacy.png", "privacy1.png", "web_close.png"}},
    {"loading screen", ExtraLoadingScreen, 0, 1,
     {"black_screen.png", "loading_bg.png", "loading_rays.png", "loading_title.png", "loading_bar_back.png"}},
};

class RingAlertExtraTest : public PopupTest {};

TEST_F(RingAlertExtraTest, EachModeShowsItsPieces) {
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE(c.name);
        // Both globals must be in place before open(), since the pieces are chosen while the
        // pop-up is being built.
        LevelNumber = c.level;
        indexScene = c.indexScene;
        RingAlertExtra* alert = open(c.mode);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getMode(), c.mode);
        EXPECT_EQ(AlertIndexEx, c.mode);
        EXPECT_EQ(alert->getLocalZOrder(), RingAlertExtra::depthForMode(c.mode));
        EXPECT_EQ(filesShown(alert), c.files);
        // Taken away before the next case, so that no two pop-ups of the table stand on the scene
        // together.
        alert->removeFromParent();
    }
}

// The two static functions are asked directly and no pop-up is opened. EachModeShowsItsPieces
// completes the check by comparing a live pop-up's depth with depthForMode().
TEST_F(RingAlertExtraTest, OpenersPlaceEachModeAtItsDepthAndTag) {
    struct Placement {
        int mode, depth, tag;
    };
    // Two modes carry a tag of their own, 999 for the video offer and 101 for the loading screen;
    // the other four stay untagged. The loading screen has the greatest depth, 110, so it lies
    // above the rest when they share a parent.
    const Placement placements[] = {
        {ExtraStoryIntro, 55, engine::Node::INVALID_TAG},   {ExtraLevelComplete, 55, engine::Node::INVALID_TAG},
        {ExtraExitPrompt, 101, engine::Node::INVALID_TAG},  {ExtraVideoOffer, 101, 999},
        {ExtraSocialLinks, 105, engine::Node::INVALID_TAG}, {ExtraLoadingScreen, 110, 101},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.mode);
        EXPECT_EQ(RingAlertExtra::depthForMode(p.mode), p.depth);
        EXPECT_EQ(RingAlertExtra::tagForMode(p.mode), p.tag);
    }
}

TEST_F(RingAlertExtraTest, ModeIsReadOnceAtSetUp) {
    LevelNumber = 1;
    RingAlertExtra* alert = open(ExtraStoryIntro);
    // The global now names another mode while the story is still open. A pop-up that looked at
    // AlertIndexEx again during the frame would change its behaviour, so getMode() has to come
    // from a copy taken at set-up.
    AlertIndexEx = ExtraExitPrompt;
    runFrames(1);
    EXPECT_EQ(alert->getMode(), ExtraStoryIntro);
    EXPECT_EQ(alert->getFirstButton(), nullptr) << "no exit prompt buttons appear later";
}

TEST_F(RingAlertExtraTest, DesignSpaceScalesPositionsAndObjects) {
    // Set before open(), because positions and scales are worked out as the pieces are created.
    // The factors come from a 1024 x 768 design space: 2048 / 1024 = 2 and 1152 / 768 = 1.5.
    engine::Director::getInstance()->setVisibleSize(engine::Size(2048, 1152));  // scaleX 2, scaleY 1.5
    indexScene = 1;
    RingAlertExtra* alert = open(ExtraExitPrompt);
    // kLayouts has this panel at full size from the start, so the second that passes here shows
    // that it also stays at 1.5 and in the centre.
    runSeconds(1.0);
    const engine::Sprite* panel = alert->getPanel();
    EXPECT_FLOAT_EQ(panel->getPositionX(), 1024.0f);
    EXPECT_FLOAT_EQ(panel->getPositionY(), 576.0f);
    EXPECT_NEAR(panel->getScaleX(), 1.5f, 1e-4f) << "objects scale by the smaller factor";
    // The dim takes each axis's own factor, unlike the panel, so that it covers the whole screen
    // even when the two factors differ.
    EXPECT_FLOAT_EQ(alert->getDim()->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(alert->getDim()->getScaleY(), 1.5f);
    EXPECT_EQ(alert->getDim()->getOpacity(), 180);
}

/// The first sprite of the subtree drawn from the file (depth first, in child order).
const engine::Sprite* findSprite(const engine::Node* n, const std::string& file) {
    // The root is tested before its children, and the first match ends the search. When a file is
    // used twice in a subtree, the later sprite is never returned.
    if (auto* s = dynamic_cast<const engine::Sprite*>(n); s && s->getFileName() == file) return s;
    for (const engine::Node* child : n->getChildren())
        if (const engine::Sprite* found = findSprite(child, file)) return found;
    // A missing piece comes back as null, so callers check the result before they read from it.
    return nullptr;
}

// Where each piece of each mode sits as the pop-up opens, on a 2048 x 1152 screen:
// scaleX 2, scaleY 1.5, so objects scale by 1.5. The parent is the pop-up itself (""),
// the plain layer the pop-up holds at depth 50 ("layer"), or another piece by file.
// Pieces of one parent are listed in the order they are drawn.
struct Piece {
    const char* file;
    const char* parent;
    // Values are in the parent's own space. A piece on the pop-up or its layer therefore carries
    // the screen factors, while a button inside a panel keeps its design position and scale 1,
    // because the panel's scale already applies to it.
    float x, y, scaleX, scaleY;
    bool visible = true;
};
struct Layout {
    const char* name;
    int mode, level, indexScene;
    // The order matters: the test compares each piece with the one listed before it to check the
    // drawing order.
    std::vector<Piece> pieces;
};

// The dim as most modes open with it. The loading screen spells out its own entry because there it
// starts with no height.
const Piece kDim{"black_screen.png", "", 1024, 576, 2, 1.5f};

// Positions on the pop-up are design values times 2 and 1.5: the boy at (-169, 239) becomes (-338,
// 358.5) and the girl at x 1905 becomes 3810. A scale of 0 marks a piece that has not grown in
// yet. The loading title opens at half the object scale, 1.5 / 2 = 0.75.
const Layout kLayouts[] = {
    {"story, two pictures", ExtraStoryIntro, 1, 1,
     {kDim,
      {"story1.png", "", 600, 844.5f, 0, 0},
      {"story_boy1.png", "", -338, 358.5f, 1.5f, 1.5f},
      {"story1_1.png", "", 1508, 838.5f, 0, 0},
      {"story_girl1.png", "", 3810, 358.5f, 1.5f, 1.5f}}},
    {"story, boy alone", ExtraStoryIntro, 3, 1,
     {kDim, {"story3.png", "", 600, 844.5f, 0, 0}, {"story_boy1.png", "", -338, 358.5f, 1.5f, 1.5f}}},
    {"level complete", ExtraLevelComplete, 4, 1,
     {kDim,
      {"level_complted.png", "layer", 1024, 576, 1.5f, 1.5f},
      {"BT_done.png", "level_complted.png", 237, 90, 0, 0, false}}},
    {"exit prompt on the title", ExtraExitPrompt, 0, 0,
     {kDim,
      {"Alert_Exit2.png", "", 1024, 576, 1.5f, 1.5f},
      {"BT_Yes.png", "Alert_Exit2.png", 157, 110, 1, 1},
      {"BT_No.png", "Alert_Exit2.png", 317, 110, 1, 1}}},
    {"exit prompt in a level", ExtraExitPrompt, 2, 1,
     {kDim,
      {"Alert_Exit.png", "", 1024, 576, 1.5f, 1.5f},
      {"web_close.png", "Alert_Exit.png", 432, 305, 1, 1},
      {"BT_Not-now.png", "Alert_Exit.png", 157, 110, 1, 1},
      {"BT_Rate-us.png", "Alert_Exit.png", 317, 110, 1, 1}}},
    {"video offer", ExtraVideoOffer, 7, 1, {kDim, {"Alert_video_ad.png", "", 1024, 576, 0, 0}}},
    {"social links", ExtraSocialLinks, 0, 0,
     {kDim,
      {"social_media_alert.png", "", 1024, 576, 0, 0},
      {"BT_facebook.png", "social_media_alert.png", 97, 160, 1, 1},
      {"BT_twitter.png", "social_media_alert.png", 237, 160, 1, 1},
      {"BT_youtube.png", "social_media_alert.png", 377, 160, 1, 1},
      {"privacy.png", "social_media_alert.png", 237, 90, 1, 1},
      {"privacy1.png", "privacy.png", 40, 30, 1, 1, false},  // the icon's centre (it is 80 x 60)
      {"web_close.png", "social_media_alert.png", 435, 300, 1, 1}}},
    {"loading screen", ExtraLoadingScreen, 0, 1,
     {{"black_screen.png", "", 1024, 576, 2, 0},  // flattened
      {"loading_bg.png", "layer", 1024, 576, 2, 1.5f},
      {"loading_rays.png", "layer", 1024, 690, 1.5f, 1.5f},
      {"loading_title.png", "layer", 1024, 690, 0.75f, 0.75f},
      {"loading_bar_back.png", "layer", 1024, 195, 1.5f, 1.5f}}},
};

TEST_F(RingAlertExtraTest, EachPieceSitsWhereItsModePutsIt) {
    // The privacy icon needs a known size, since its child is expected at half of it: 80 / 2 = 40
    // and 60 / 2 = 30.
    writeImage("privacy.png", 80, 60);
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        engine::Director::getInstance()->setVisibleSize(engine::Size(2048, 1152));
        LevelNumber = l.level;
        indexScene = l.indexScene;
        // Reset with the other globals so that every layout opens from the same state, whatever
        // the case before it left.
        loadingScreenTag = 0;
        RingAlertExtra* alert = open(l.mode);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getDim()->getOpacity(), 180);
        EXPECT_EQ(alert->getDim()->getLocalZOrder(), 0);

        // Starts afresh for each layout, so the first piece is never compared with one from a
        // pop-up already removed.
        const engine::Node* previous = nullptr;
        for (const Piece& p : l.pieces) {
            SCOPED_TRACE(p.file);
            const engine::Sprite* s = findSprite(alert, p.file);
            ASSERT_NE(s, nullptr);
            const engine::Node* parent = s->getParent();
            const std::string expectedParent = p.parent;
            if (expectedParent.empty()) {
                EXPECT_EQ(parent, alert);
            } else if (expectedParent == "layer") {
                ASSERT_NE(dynamic_cast<const engine::Layer*>(parent), nullptr);
                // Being a Layer is not enough: the parent must hang directly on the pop-up and
                // have depth 50 to be the layer the table means.
                EXPECT_EQ(parent->getParent(), alert);
                EXPECT_EQ(parent->getLocalZOrder(), 50);
            } else {
                auto* parentSprite = dynamic_cast<const engine::Sprite*>(parent);
                ASSERT_NE(parentSprite, nullptr);
                EXPECT_EQ(parentSprite->getFileName(), expectedParent);
            }
            // With every piece at local order 0, siblings are drawn in the order they were added.
            // This is what lets the position in the child list stand for the drawing order below.
            EXPECT_EQ(s->getLocalZOrder(), 0);
            EXPECT_NEAR(s->getPositionX(), p.x, 1e-3f);
            EXPECT_NEAR(s->getPositionY(), p.y, 1e-3f);
            EXPECT_NEAR(s->getScaleX(), p.scaleX, 1e-4f);
            EXPECT_NEAR(s->getScaleY(), p.scaleY, 1e-4f);
            EXPECT_EQ(s->isVisible(), p.visible);
            // Pieces under different parents have no common child list to compare. After
            // privacy1.png, which sits in privacy.png, the step to web_close.png is therefore
            // skipped, and the order of those two is not checked.
            if (previous && previous->getParent() == parent) {
                const auto& siblings = parent->getChildren();
                EXPECT_LT(std::find(siblings.begin(), siblings.end(), previous),
                          std::find(siblings.begin(), siblings.end(), s))
                    << "drawn after the piece before it";
            }
            previous = s;
        }
        alert->removeFromParent();
    }
}

TEST_F(RingAlertExtraTest, VideoOfferMenuPopsAboutTheScreenCentre) {
    engine::Director::getInstance()->setVisibleSize(engine::Size(2048, 1152));
    RingAlertExtra* alert = open(ExtraVideoOffer);
    const engine::Menu* menu = alert->getMenu();
    EXPECT_EQ(menu->getParent(), alert);
    EXPECT_EQ(menu->getLocalZOrder(), 16);
    EXPECT_EQ(menu->getPosition(), engine::Vec2(0, 0));
    // The menu starts at scale 0 while its items already have their final 1.5, so growing the menu
    // alone brings both buttons in together.
    EXPECT_FLOAT_EQ(menu->getScaleX(), 0.0f);
    struct Item {
        const engine::MenuItemImage* item;
        float x;
    };
    // Design positions times the screen factors: 440 * 2 = 880 for Yes, 602 * 2 = 1204 for No, and
    // 260 * 1.5 = 390 for the height of both.
    for (const Item& i : {Item{alert->getYesItem(), 880}, Item{alert->getNoItem(), 1204}}) {
        EXPECT_EQ(i.item->getParent(), menu);
        EXPECT_NEAR(i.item->getPositionX(), i.x, 1e-3f);
        EXPECT_NEAR(i.item->getPositionY(), 390, 1e-3f);
        EXPECT_FLOAT_EQ(i.item->getScaleX(), 1.5f);
    }
    // A set with a single name means that every image the item holds, whichever state it is for,
    // comes from that one file.
    EXPECT_EQ(filesShown(alert->getYesItem()), std::set<std::string>{"BT_Yes.png"});
    EXPECT_EQ(filesShown(alert->getNoItem()), std::set<std::string>{"BT_No.png"});
}

TEST_F(RingAlertExtraTest, LoadingPiecesDrawOverTheSceneWithTheirBarAndStars) {
    // A particle file whose texture carries the file's own name, so the system tells which file it came from.
    writeAsset("giftShopSuccessStars-1.plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
               "<key>maxParticles</key><real>4</real>\n"
               "<key>textureFileName</key><string>giftShopSuccessStars-1.plist</string>\n</dict>\n</plist>\n");
    // Fixes the title's size, because the stars are placed from it: their x of 100 is half of the
    // 200 pixels.
    writeImage("loading_title.png", 200, 100);
    loadingScreenTag = 0;
    RingAlertExtra* alert = open(ExtraLoadingScreen);
    const engine::Node* layer = alert->getLoadingLayer();
    ASSERT_NE(layer, nullptr);
    // The layer starts flat and takes its pieces with it, so they have their full scales in
    // kLayouts although nothing can be seen of them yet.
    EXPECT_FLOAT_EQ(layer->getScaleY(), 0.0f);

    const engine::Sprite* title = findSprite(alert, "loading_title.png");
    ASSERT_NE(title, nullptr);
    const engine::Node* stars = nullptr;
    // The stars have no getter and are not a sprite, so they are looked up by class name among the
    // title's direct children. The match on the name is also what makes the static_cast further
    // down valid.
    for (const engine::Node* child : title->getChildren())
        if (std::string(child->className()) == "ParticleSystemQuad") stars = child;
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->getPosition(), engine::Vec2(100, 10050));
    EXPECT_FLOAT_EQ(stars->getScaleX(), 1.5f);
    EXPECT_EQ(static_cast<const engine::ParticleSystemQuad*>(stars)->getConfig().textureFileName,
              "giftShopSuccessStars-1.plist")
        << "the stars come from their own particle file";

    const engine::ProgressTimer* bar = alert->getProgressBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->getParent(), nullptr);
    EXPECT_EQ(static_cast<const engine::Sprite*>(bar->getParent())->getFileName(), "loading_bar_back.png");
    EXPECT_EQ(bar->getPosition(), engine::Vec2(243, 23));
    EXPECT_EQ(bar->getType(), engine::ProgressTimer::Type::BAR);
    // The change rate has no y part, so the bar varies in width alone, and the midpoint's x of 0
    // puts the fixed end at the left.
    EXPECT_EQ(bar->getBarChangeRate(), engine::Vec2(1, 0));
    EXPECT_EQ(bar->getMidpoint(), engine::Vec2(0, 1));
    EXPECT_EQ(bar->getSprite()->getFileName(), "loadnig_line_inside.png");

    // Each node is asked for its own global order. Looking at the layer alone would not show a
    // child left at another value, which would then be drawn apart from the rest.
    for (const engine::Node* n : {layer, static_cast<const engine::Node*>(findSprite(alert, "loading_bg.png")),
                                  static_cast<const engine::Node*>(findSprite(alert, "loading_rays.png")),
                                  static_cast<const engine::Node*>(title), stars,
                                  static_cast<const engine::Node*>(findSprite(alert, "loading_bar_back.png")),
                                  static_cast<const engine::Node*>(bar)})
        EXPECT_EQ(n->getGlobalZOrder(), 15.0f);

    // Held by the fixture so that the bar can still be read after the frame has run. The getter
    // returns a const pointer, hence the cast.
    keep(const_cast<engine::ProgressTimer*>(bar));
    runFrames(1);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0.2f) << "one tick before it routes";
    engine::setLogSink(nullptr);
}

// --- story intro ---------------------------------------------------------------------------

TEST_F(RingAlertExtraTest, StoryIntroClosesOnItsOwnAfterItsLevelsTime) {
    // Covers all seven levels, because levels 3 and 5 have no girl and no second picture and so
    // run on a shorter timetable.
    for (int level = 1; level <= 7; ++level) {
        SCOPED_TRACE(level);
        const bool boyAlone = level == 3 || level == 5;
        // Cleared for each level: the wait below ends when RingIndex holds the closed signal, and
        // the value left by the level before would end it at frame 0.
        RingIndex = 0;
        LevelNumber = level;
        RingAlertExtra* alert = open(ExtraStoryIntro);
        EXPECT_EQ(alert->getGirl() == nullptr, boyAlone);
        EXPECT_EQ(alert->getSecondPicture() == nullptr, boyAlone);

        // The limit of 10 seconds lies beyond the longer story's 8.3, so a story that never closes
        // shows up as a wrong frame count and does not hang the test.
        const int closedAt = framesUntil([&] { return RingIndex == PopupClosedSignal; }, frames(10.0));
        EXPECT_NEAR(closedAt, frames(boyAlone ? 6.0 : 8.3), 2);
        EXPECT_FALSE(isOpen(alert)) << "removed as it signals";
        EXPECT_EQ(AlertIndexEx, ExtraStoryIntro) << "the story leaves its mode in place";
    }
}

TEST_F(RingAlertExtraTest, StoryPicturesPopInAndOut) {
    LevelNumber = 1;
    RingAlertExtra* alert = open(ExtraStoryIntro);
    const float boyStartX = alert->getBoy()->getPositionX();
    // The boy waits off the left edge. This is the design value itself, which kLayouts lists
    // doubled as -338 for the wider screen.
    EXPECT_FLOAT_EQ(boyStartX, -169.0f);
    EXPECT_FLOAT_EQ(alert->getPanel()->getScaleX(), 0.0f);

    // By now the first half has come in: the boy has moved from -169 to 169 and his picture is
    // full size, with one sound. The second picture has not started.
    runSeconds(1.2);
    EXPECT_FLOAT_EQ(alert->getBoy()->getPositionX(), 169.0f);
    EXPECT_FLOAT_EQ(alert->getPanel()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(alert->getSecondPicture()->getScaleX(), 0.0f);
    EXPECT_EQ(timesPlayed("pop_up_close.mp3"), 1u);

    runSeconds(2.0);  // 3.2 s
    // The girl ends 1024 to the left of where she began, 1905 - 1024 = 881, one full design width.
    EXPECT_FLOAT_EQ(alert->getGirl()->getPositionX(), 881.0f);
    EXPECT_FLOAT_EQ(alert->getSecondPicture()->getScaleX(), 1.0f);
    EXPECT_EQ(timesPlayed("pop_up_close.mp3"), 2u);

    // Stops 0.1 seconds short of the close at 8.3, when all four pieces are back where they
    // started but the pop-up is still attached. Each picture has sounded once coming in and once
    // going out, which makes four.
    runSeconds(5.0);  // 8.2 s: everything out, about to close
    EXPECT_FLOAT_EQ(alert->getPanel()->getScaleX(), 0.0f);
    EXPECT_FLOAT_EQ(alert->getSecondPicture()->getScaleX(), 0.0f);
    EXPECT_FLOAT_EQ(alert->getBoy()->getPositionX(), -169.0f);
    EXPECT_FLOAT_EQ(alert->getGirl()->getPositionX(), 1905.0f);
    EXPECT_EQ(timesPlayed("pop_up_close.mp3"), 4u);
    EXPECT_TRUE(isOpen(alert));
}

TEST_F(RingAlertExtraTest, StoryActorsBlinkUntilRemoved) {
    LevelNumber = 2;
    RingAlertExtra* alert = open(ExtraStoryIntro);
    // The time is measured from the opening, not from the sample before. Picture 1 of an actor has
    // the eyes open and picture 2 has them shut. At 6.5 seconds the boy is 2.1 into his third
    // round (6.5 - 4.4) and shut, while the girl is 0.5 into her fourth and open.
    struct Sample {
        double at;
        const char* boy;
        const char* girl;
    };
    // Boy: shut 2.0..2.2 s in every 2.2 s; girl: shut 1.8..2.0 s in every 2.0 s.
    const Sample samples[] = {
        {1.0, "story_boy1.png", "story_girl1.png"}, {1.9, "story_boy1.png", "story_girl2.png"},
        {2.1, "story_boy2.png", "story_girl1.png"}, {3.0, "story_boy1.png", "story_girl1.png"},
        {3.9, "story_boy1.png", "story_girl2.png"}, {6.5, "story_boy2.png", "story_girl1.png"},
        {7.9, "story_boy1.png", "story_girl2.png"},
    };
    double now = 0.0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        // Runs just the gap to the next sample, for example 0.9 seconds between 1.0 and 1.9, so
        // the clock never restarts.
        runSeconds(s.at - now);
        now = s.at;
        EXPECT_EQ(alert->getBoy()->getFileName(), s.boy);
        EXPECT_EQ(alert->getGirl()->getFileName(), s.girl);
    }
    // Takes the clock to 8.9 seconds, past the close at 8.3. The actors are still read after that,
    // to see that no blink action goes on running on a node that has left the scene.
    runSeconds(1.0);
    ASSERT_FALSE(isOpen(alert));
    EXPECT_EQ(alert->getBoy()->getNumberOfRunningActions(), 0u) << "the loops end with the pop-up";
    EXPECT_EQ(alert->getGirl()->getNumberOfRunningActions(), 0u);
}

TEST_F(RingAlertExtraTest, StoryCannotBeSkipped) {
    LevelNumber = 3;
    RingAlertExtra* alert = open(ExtraStoryIntro);
    runSeconds(1.5);
    // Both entries are cast to Node so that the braces form a list of one type.
    for (const engine::Node* n : {static_cast<const engine::Node*>(alert->getPanel()),
                                  static_cast<const engine::Node*>(alert->getBoy())})
        tap(centreOf(n));
    tap(engine::Vec2(512, 384));
    EXPECT_TRUE(isOpen(alert));
    EXPECT_EQ(RingIndex, 0);
    const int closedAt = framesUntil([&] { return RingIndex == PopupClosedSignal; }, frames(6.0));
    // framesUntil counts from its own call, after the taps. The 1.5 seconds run earlier and 6 more
    // frames are added back to get the time since opening, which must match a story nobody
    // touched.
    EXPECT_NEAR(closedAt + frames(1.5) + 6, frames(6.0), 2);
}

// --- level complete -----------------------------------------------------------------------------

class LevelCompleteTest : public PopupTest {
protected:
    // The point goes through the panel's transform as it is at that moment, so call this right
    // before the tap and not while the panel is still to change size.
    engine::Vec2 doneCentre(RingAlertExtra* alert) const {
        // Done's own position in the panel is its centre, whatever its scale.
        return alert->getLevelPanel()->convertToWorldSpace(alert->getDoneButton()->getPosition());
    }
};

TEST_F(LevelCompleteTest, LevelCountsAsCompletedTheMomentThePanelOpens) {
    LevelNumber = 4;
    RingAlertExtra* alert = open(ExtraLevelComplete);
    ASSERT_NE(alert, nullptr);
    // No frame has run yet, so the flag must be written during opening. Leaving the panel early
    // cannot lose the level.
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("Played_Level_4"));
    // Finishing level 4 says nothing about level 5: the key must be absent, which is stricter than
    // reading as false.
    EXPECT_FALSE(engine::UserDefault::getInstance()->hasKey("Played_Level_5"));
    // Written through to disk: a fresh store on the same file sees it.
    engine::UserDefault reread(engine::UserDefault::getInstance()->getFilePath());
    EXPECT_TRUE(reread.getBoolForKey("Played_Level_4"));
    // The music is counted after one frame, unlike the flag, which is checked before any.
    runFrames(1);
    EXPECT_EQ(timesPlayed("win_contest_music.mp3"), 1u);
}

TEST_F(LevelCompleteTest, DoneAppearsThenAnswersFromOneAndAHalfSeconds) {
    LevelNumber = 2;
    RingAlertExtra* alert = open(ExtraLevelComplete);
    engine::Sprite* done = alert->getDoneButton();
    EXPECT_FALSE(alert->isTouchEnabled());

    const int shownAt = framesUntil([&] { return done->isVisible(); }, frames(3.0));
    EXPECT_NEAR(shownAt, frames(1.1), 2);
    const int touchesAt = framesUntil([&] { return alert->isTouchEnabled(); }, frames(3.0));
    // The second wait starts where the first ended, so the two counts are added to get the time
    // since opening. Done is visible from about 1.1 seconds and answers from about 1.5.
    EXPECT_NEAR(shownAt + touchesAt, frames(1.5), 2);
    EXPECT_EQ(countOf("loadChartboost"), 1u) << "the interstitial is asked for as touches come on";
    runSeconds(2.0);
    EXPECT_EQ(countOf("loadChartboost"), 1u);
}

TEST_F(LevelCompleteTest, DoneRefusedBeforeTouchesComeOnAndWhileInvisible) {
    LevelNumber = 1;
    RingAlertExtra* alert = open(ExtraLevelComplete);
    // A moment between the two steps, 1.1 and 1.5 seconds. Done's click sound serves as the sign
    // that a tap was accepted, so a count of 0 means it was refused.
    runSeconds(1.25);  // shown, but touches still off
    ASSERT_TRUE(alert->getDoneButton()->isVisible());
    tap(doneCentre(alert));
    EXPECT_EQ(timesPlayed("playSound.mp3"), 0u);
    // Removed so that the next tap can reach the second panel alone.
    alert->removeFromParent();

    // Touches on early by hand: a still-hidden Done must not answer either.
    LevelNumber = 1;
    RingAlertExtra* early = open(ExtraLevelComplete);
    // Takes away the touch switch as a reason for refusing, which leaves Done's visibility, still
    // off at 0.5 seconds, as the one thing under test.
    early->TouchStatus(true);
    runSeconds(0.5);
    ASSERT_FALSE(early->getDoneButton()->isVisible());
    tap(doneCentre(early));
    EXPECT_EQ(timesPlayed("playSound.mp3"), 0u);
    // Longer than the 1.35 seconds an accepted tap needs to start a scene change, so a tap that
    // was wrongly taken would show by now.
    runSeconds(3.0);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene_) << "no scene change without a Done tap";
}

TEST_F(LevelCompleteTest, DoneLeadsToTheLevelMapWithoutASignal) {
    LevelNumber = 6;
    RingAlertExtra* alert = open(ExtraLevelComplete);
    runSeconds(1.6);
    // Sends the press without a release: Done acts as the finger goes down, and the frames up to
    // the scene change are counted from there.
    testing_support::touchDown(doneCentre(alert));
    runFrames(1);
    EXPECT_EQ(timesPlayed("playSound.mp3"), 1u);
    EXPECT_FALSE(alert->isTouchEnabled()) << "one tap only";

    const int fadeAt = framesUntil([] { return engine::Director::getInstance()->isInTransition(); }, frames(3.0));
    EXPECT_NEAR(fadeAt, frames(1.35), 2);
    EXPECT_TRUE(showsDestination("LevelSelect"));
    // The level number is back at 0 by the time the fade starts, so the map does not open with
    // level 6 still set.
    EXPECT_EQ(LevelNumber, 0);
    EXPECT_EQ(RingIndex, 0) << "the scene change takes the pop-up away, no signal";
    EXPECT_EQ(AlertIndexEx, ExtraLevelComplete);
    EXPECT_FLOAT_EQ(alert->getLevelPanel()->getScaleX(), 0.0f);
}

TEST_F(LevelCompleteTest, TapsBesideDoneDoNothing) {
    LevelNumber = 1;
    RingAlertExtra* alert = open(ExtraLevelComplete);
    // Well after touches come on at 1.5 seconds, so position is the only reason left to refuse
    // these taps.
    runSeconds(2.0);
    tap(doneCentre(alert) + engine::Vec2(200, 0));
    tap(engine::Vec2(5, 5));
    // An accepted tap switches touches off, so finding them on shows that neither tap was taken
    // for Done.
    EXPECT_TRUE(alert->isTouchEnabled());
    EXPECT_EQ(timesPlayed("playSound.mp3"), 0u);
}

// --- the close codes ------------------------------------------------------------------------------

TEST_F(RingAlertExtraTest, CloseCodesSignalOnlyWhereTheyClose) {
    // Besides removal, the ways to close differ in what they leave behind: whether RingIndex gets
    // the closed signal, whether AlertIndexEx is cleared, and whether a paused director runs
    // again.
    struct CloseCase {
        const char* name;
        int mode;
        std::function<void(RingAlertExtra*)> close;
        bool removed;
        int ringIndex;
        int alertIndexEx;
        bool resumes;
    };
    // Code 1 removes, signals and resumes but keeps the mode. Code 7 changes nothing at all.
    // someDelayToSet removes and signals too, yet clears the mode to 0 and leaves the director
    // paused.
    const CloseCase cases[] = {
        {"code 1", ExtraSocialLinks, [](RingAlertExtra* a) { a->closeRingAlertDelay(1); }, true,
         PopupClosedSignal, ExtraSocialLinks, true},
        {"code 7", ExtraSocialLinks, [](RingAlertExtra* a) { a->closeRingAlertDelay(7); }, false, 0,
         ExtraSocialLinks, false},
        {"someDelayToSet", ExtraExitPrompt, [](RingAlertExtra* a) { a->someDelayToSet(); }, true,
         PopupClosedSignal, 0, false},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        RingIndex = 0;
        // Paused before opening so that a resume can be told from a director that was running all
        // along.
        engine::Director::getInstance()->pause();
        RingAlertExtra* alert = open(c.mode);
        // No frame is run after this call, so everything checked below has to happen inside it.
        c.close(alert);
        EXPECT_EQ(isOpen(alert), !c.removed);
        EXPECT_EQ(RingIndex, c.ringIndex);
        EXPECT_EQ(AlertIndexEx, c.alertIndexEx);
        EXPECT_EQ(engine::Director::getInstance()->isPaused(), !c.resumes);
        // Two of the cases leave the director paused, and that must not carry over into the next
        // case or test.
        engine::Director::getInstance()->resume();
        if (!c.removed) alert->removeFromParent();
    }
}

}  // namespace
}  // namespace popups_test
