// The level map: which levels open, what a tap on an open or a locked level
// does, the scroll hint of the first ten visits, Back, the menu and more-games.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/render/ParticleSystemQuad.h"
#include "popups/MyAds.h"
#include "popups/RingAlertExtra.h"
#include "screens/LevelMapTestFixture.h"

namespace level_map_test {
namespace {

using engine::Vec2;

// A level's picture depends on its number and state: level 2 is BT_selection_2.png when open and
// BT_selection_2_1.png when locked.
std::string image(int n, bool open) {
    return "BT_selection_" + std::to_string(n) + (open ? ".png" : "_1.png");
}

bool contains(const std::vector<int>& v, int n) { return std::find(v.begin(), v.end(), n) != v.end(); }

// Horizontal offset of the scrolled content: 0 at the start, and more negative the further right
// the player looks. On a 1024-wide screen with the 1768-wide town it ends at 1024 - 1768 = -744.
float innerX(LevelSelect* map) { return map->getScrollView()->getInnerContainerPosition().x; }

// --- which levels are open ---------------------------------------------------------------------

struct Progress {
    const char* name;
    // Levels marked done before the map is built, in the settings that the map reads.
    std::vector<int> completed;
    // Levels expected open; any level not listed must be locked.
    std::vector<int> open;
};

// Each level depends on its predecessor alone, so finishing only level 3 opens 4 but leaves 2 and
// 3 locked. Level 1 needs nothing, and finishing level 7 opens nothing because no level follows
// it.
const Progress kProgress[] = {
    {"fresh install", {}, {1}},
    {"level 1 done", {1}, {1, 2}},
    {"levels 1 to 3 done", {1, 2, 3}, {1, 2, 3, 4}},
    {"only level 3 done", {3}, {1, 4}},
    {"every level done", {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}},
    {"only level 7 done", {7}, {1}},
};

// Checks the rule three ways for each level: the static isLevelOpen, the button's tag and the
// pictures the button was given. A rule that is right but drawn wrongly therefore still fails.
TEST_F(LevelMapTest, ALevelOpensOnceTheOneBeforeItIsDone) {
    for (const Progress& p : kProgress) {
        SCOPED_TRACE(p.name);
        // The framework has already run SetUp once before the test body and will run TearDown once
        // after it. Calling them in this order gives every row a fresh sandbox and keeps the pairs
        // balanced; the other table tests here do the same.
        TearDown();
        SetUp();
        hintSeen();
        for (int n : p.completed) complete({n});
        LevelSelect* map = runMap();
        ASSERT_NE(map, nullptr);
        // Counts children whose class name is exactly "Button", so other nodes on the town picture
        // do not disturb the total.
        EXPECT_EQ(childrenNamed(map->getBackground(), "Button"), LevelSelect::kLevelCount)
            << "seven levels and no more, whatever was completed";
        for (int n = 1; n <= LevelSelect::kLevelCount; ++n) {
            SCOPED_TRACE("level " + std::to_string(n));
            const bool open = contains(p.open, n);
            engine::Button* button = map->getLevelButton(n);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->getTag(), n);
            EXPECT_EQ(LevelSelect::isLevelOpen(n), open);
            EXPECT_EQ(button->getNormalRenderer()->getFileName(), image(n, open));
            // An open button has no separate pressed picture, so the renderer must be null. A
            // locked one shows its locked picture in both states, so pressing it never flashes the
            // open look.
            if (open)
                EXPECT_EQ(button->getPressedRenderer(), nullptr);
            else
                EXPECT_EQ(button->getPressedRenderer()->getFileName(), image(n, false));
        }
    }
}

struct TapCase {
    const char* name;
    std::vector<int> completed;
    // The level tapped, counted from 1.
    int level;
    // True when the tap should start the level, false when it should bring up the locked-level
    // note.
    bool opens;
};

// The last row guards against reading a level's own completion: with only level 3 done, level 3
// itself stays locked because level 2 is not done.
const TapCase kTaps[] = {
    {"first level on a fresh install", {}, 1, true},
    {"second level on a fresh install", {}, 2, false},
    {"fourth level on a fresh install", {}, 4, false},
    {"second level after the first", {1}, 2, true},
    {"fourth level after the first three", {1, 2, 3}, 4, true},
    {"third level with only the third done", {3}, 3, false},
};

TEST_F(LevelMapTest, ATapOnALevelOpensItOrShowsTheNote) {
    for (const TapCase& c : kTaps) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Without this the scroll hint of a first visit would still hold the touches and the tap
        // would do nothing.
        hintSeen();
        for (int n : c.completed) complete({n});
        LevelSelect* map = runMap();
        tapLevel(map, c.level);
        // The two sounds tell the outcomes apart: the particle sound belongs to an opened level,
        // the story pop-up sound to the note. Exactly one of them may play.
        EXPECT_EQ(timesPlayed("particle.mp3"), c.opens ? 1u : 0u);
        EXPECT_EQ(timesPlayed("popup_story_open.mp3"), c.opens ? 0u : 1u);
        // A locked level must leave both globals at 0, so that no later screen takes it for the
        // chosen level.
        EXPECT_EQ(LevelNumber, c.opens ? c.level : 0);
        EXPECT_EQ(loadingScreenTag, c.opens ? c.level : 0);
        // Touches go off either way: an open level holds them until the map is left, a locked one
        // while its note shows.
        EXPECT_FALSE(map->isTouchEnabled());
    }
}

// The buttons get their pictures when the map is built, so a completion recorded while it is
// running does not redraw them. Only a newly built map shows level 2 open.
TEST_F(LevelMapTest, ALevelCompletedDuringAVisitLooksOpenFromTheNextVisitOn) {
    hintSeen();
    LevelSelect* map = runMap();
    complete({1});
    runFrames(2);
    EXPECT_EQ(map->getLevelButton(2)->getNormalRenderer()->getFileName(), image(2, false));
    // Ends the first visit so that the second map can be run as a first scene. The settings
    // survive, which is what carries the completion over.
    director()->reset();
    LevelSelect* next = runMap();
    EXPECT_EQ(next->getLevelButton(2)->getNormalRenderer()->getFileName(), image(2, true));
    EXPECT_EQ(next->getLevelButton(3)->getNormalRenderer()->getFileName(), image(3, false));
}

// On a wide screen, so that the note's place, the dimmer's stretch and the card's size
// each show which of the screen's scales they follow.
TEST_F(LevelMapTest, ALockedLevelShowsItsNoteAndGivesTouchesBackAfterItsTime) {
    hintSeen();
    director()->setVisibleSize(engine::Size(1136, 640));
    // Gives sx = 1.109, sy = 0.833 and ms = 0.833. With sx and sy different, a mix-up between
    // horizontal, vertical and uniform scale shows in the numbers.
    const float sx = 1136.0f / 1024.0f, sy = 640.0f / 768.0f, ms = std::min(sx, sy);
    LevelSelect* map = runMap();
    // Taken before the tap, so that the end of the test can tell whether the note left anything
    // behind.
    const size_t childrenBefore = map->getChildrenCount();
    tapLevel(map, 2);

    // The note has no getter, so it is found by its depth among the map's children.
    engine::Node* note = nullptr;
    for (engine::Node* c : map->getChildren())
        if (c->getLocalZOrder() == LevelSelect::kNoteDepth) note = c;
    ASSERT_NE(note, nullptr);
    // The note removes itself from the map later; holding it here keeps the note and its card
    // readable for the checks after that.
    keep(note);
    ASSERT_EQ(note->getChildrenCount(), 2u);
    auto* dim = dynamic_cast<engine::Sprite*>(note->getChildren()[0]);
    auto* card = dynamic_cast<engine::Sprite*>(note->getChildren()[1]);
    ASSERT_TRUE(dim && card);
    EXPECT_EQ(dim->getFileName(), "black_screen.png");
    EXPECT_EQ(dim->getOpacity(), 180);
    // 512 * 1.109 = 568 and 384 * 0.833 = 320, the centre of the 1136 x 640 screen.
    EXPECT_EQ(dim->getPosition(), Vec2(512 * sx, 384 * sy));
    // The dimmer stretches by each axis's own scale so that it covers the screen, while the card
    // below uses the smaller scale on both axes and keeps its proportions.
    EXPECT_FLOAT_EQ(dim->getScaleX(), sx);
    EXPECT_FLOAT_EQ(dim->getScaleY(), sy);
    EXPECT_EQ(card->getFileName(), "clear_previous_note.png");
    EXPECT_EQ(card->getPosition(), Vec2(512 * sx, 384 * sy));
    // The card starts from nothing, so right after the tap its pop-up has not yet begun to show.
    EXPECT_FLOAT_EQ(card->getScale(), 0.0f);
    EXPECT_FALSE(map->isTouchEnabled());
    EXPECT_FALSE(map->getMenu()->isEnabled());

    // The card pops up past its size, settles, waits and shrinks away.
    const struct {
        // Multiple of ms, not an absolute scale: 1.1 means 1.1 * 0.833 = 0.917 on this screen.
        double at;
        float scale;
    } kCard[] = {{0.5, 1.1f}, {1.1, 1.0f}, {2.85, 1.0f}};
    double now = 0.0;
    for (const auto& k : kCard) {
        // The times count from the tap, so each step runs only the difference: 0.5, then 0.6, then
        // 1.75 seconds.
        runSeconds(k.at - now);
        now = k.at;
        EXPECT_NEAR(card->getScale(), k.scale * ms, 0.02f) << "at " << k.at << " s";
    }

    // A tap on the open level while the note shows does nothing.
    tapLevel(map, 1);
    // A tap itself uses two frames, which must be counted or the window around the note's end
    // would be off by that much.
    now += 2 * kFrame;
    EXPECT_EQ(timesPlayed("particle.mp3"), 0u);

    // Stops two frames before the note's time is up and then runs four, so the release is pinned
    // to within two frames on either side and rounding cannot upset the test.
    runFrames(frames(LevelSelect::kNoteSeconds - now) - 2);
    EXPECT_FALSE(map->isTouchEnabled());
    runFrames(4);
    EXPECT_TRUE(map->isTouchEnabled());
    EXPECT_TRUE(map->getMenu()->isEnabled());
    EXPECT_TRUE(map->getScrollView()->isEnabled());
    EXPECT_NEAR(card->getScale(), 0.0f, 0.02f);
    EXPECT_EQ(note->getParent(), nullptr) << "the note takes itself away";
    EXPECT_EQ(map->getChildrenCount(), childrenBefore);

    tapLevel(map, 1);
    EXPECT_EQ(timesPlayed("particle.mp3"), 1u) << "taps work again";
}

// Follows one tap through the whole chain: sparkle on the button, loading screen after its delay,
// then the router's fade into the level. It checks at each stage which globals have been written
// and which have not.
TEST_F(LevelMapTest, AnOpenLevelReachesTheLevelThroughTheLoadingScreen) {
    // The sparkle reports itself loaded only if its particle file can be read, so the sandbox
    // needs a small one.
    writeAsset("cloth_stars.plist", "<plist version=\"1.0\"><dict><key>maxParticles</key><real>10</real></dict></plist>");
    hintSeen();
    LevelSelect* map = runMap();
    indexScene = 0;  // shows that the router, not the map, writes it
    tapLevel(map, 1);
    EXPECT_EQ(indexScene, 0);

    engine::Button* button = map->getLevelButton(1);
    engine::ParticleSystemQuad* sparkle = map->getSparkle();
    ASSERT_NE(sparkle, nullptr);
    EXPECT_TRUE(sparkle->isLoaded()) << "the sparkle's own particle file";
    EXPECT_EQ(sparkle->getParent(), button);
    // The sparkle is a child of the button, so its place is in the button's own coordinates: half
    // the width and height is the centre, wherever the map is scrolled.
    EXPECT_EQ(sparkle->getPosition(), Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
    EXPECT_FALSE(map->getScrollView()->isEnabled());
    EXPECT_FALSE(map->getMenu()->isEnabled());

    // The click came in the last frame of the tap.
    const int toLoading = testing_support::runUntil([&] { return map->getChildByTag(RingAlertExtra::kLoadingTag); }, 120);
    EXPECT_NEAR(toLoading, frames(LevelSelect::kLoadingDelay), 1);
    engine::Node* loading = map->getChildByTag(RingAlertExtra::kLoadingTag);
    ASSERT_NE(loading, nullptr);
    EXPECT_STREQ(loading->className(), "RingAlertExtra");
    EXPECT_EQ(loading->getLocalZOrder(), RingAlertExtra::kLoadingDepth);
    EXPECT_EQ(AlertIndexEx, ExtraLoadingScreen);

    const int toFade = testing_support::runUntil([&] { return director()->isInTransition(); }, 10);
    EXPECT_LE(toFade, 2) << "the router's fade follows the loading screen's first tick";
    // Already true during the fade, because leftTheMap looks through the transition at the scene
    // coming in.
    EXPECT_TRUE(leftTheMap());
    EXPECT_EQ(indexScene, 1) << "the router's level entry";
    EXPECT_EQ(LevelNumber, 1);
    runSeconds(0.5);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_TRUE(leftTheMap());
}

// On a fresh install level 1 is open and levels 2 and 3 are locked. The second tap therefore tries
// both a repeated opening and a note on top of a level that is starting; neither may happen.
TEST_F(LevelMapTest, TwoQuickTapsOpenOneLoadingScreen) {
    for (int second : {1, 2, 3}) {
        SCOPED_TRACE("second tap on level " + std::to_string(second));
        TearDown();
        SetUp();
        hintSeen();
        LevelSelect* map = runMap();
        tapLevel(map, 1);
        tapLevel(map, second);
        // Long enough for the loading screen to appear and the router to act, so a second loading
        // screen would have shown up by now.
        runSeconds(1.0);
        EXPECT_EQ(timesPlayed("particle.mp3"), 1u);
        EXPECT_EQ(timesPlayed("popup_story_open.mp3"), 0u);
        EXPECT_EQ(childrenNamed(map, "RingAlertExtra"), 1);
        EXPECT_EQ(LevelNumber, 1);
        EXPECT_TRUE(leftTheMap());
    }
}

// --- the scroll hint -----------------------------------------------------------------------------

TEST_F(LevelMapTest, TheHintScrollsToTheFarEndAndBackBeforeTouchesComeOn) {
    // Built by hand instead of with runMap, which already runs a frame: the checks below need the
    // map before it has moved at all.
    engine::Scene* scene = LevelSelect::createScene();
    auto* map = dynamic_cast<LevelSelect*>(scene->getChildren().front());
    keep(map);
    director()->runWithScene(scene);
    // 1024 - 1768 = -744, the offset at which the town's right edge meets the screen's.
    const float farEnd = 1024.0f - 1768.0f;
    EXPECT_FALSE(map->isTouchEnabled());
    EXPECT_FALSE(map->getMenu()->isEnabled());
    EXPECT_FLOAT_EQ(innerX(map), 0.0f);

    // Distance per frame on the way out, used as the unit of tolerance: 744 pixels over 2 seconds
    // is 6.2 a frame.
    const float perFrameOut = -farEnd / (LevelSelect::kHintOutSeconds * 60.0f);
    runSeconds(1.0);
    // Half the time must give half the distance, -372 within 12.4 pixels. An eased move can also
    // pass through the middle, so this bounds the position at the halfway point only.
    EXPECT_NEAR(innerX(map), farEnd / 2, 2 * perFrameOut) << "an even pace, no easing";
    // Stops at frame 118, two short of the turn, and the four frames after the checks reach 122.
    // The visit must be counted between those two points.
    runFrames(frames(1.0) - 2);
    EXPECT_EQ(settings()->getIntegerForKey("isScrollTime"), 0) << "not counted before the second half";
    EXPECT_NEAR(innerX(map), farEnd, 3 * perFrameOut);
    runFrames(4);
    EXPECT_EQ(settings()->getIntegerForKey("isScrollTime"), 1);

    const double touchesOn = LevelSelect::kHintOutSeconds + LevelSelect::kHintTouchesBackAfter;
    // Frame 122 has been reached, so this runs on to two frames before the touches return. The
    // four frames further down then cross that moment.
    runFrames(frames(touchesOn) - frames(2.0) - 4);
    EXPECT_FALSE(map->isTouchEnabled());
    EXPECT_LT(innerX(map), -100.0f) << "still on the way back";
    runFrames(4);
    EXPECT_TRUE(map->isTouchEnabled());
    EXPECT_TRUE(map->getMenu()->isEnabled());
    EXPECT_TRUE(map->getScrollView()->isEnabled());
    // The touches come back before the scroll is over; this covers the remaining part of the way
    // home.
    runSeconds(0.3);
    EXPECT_FLOAT_EQ(innerX(map), 0.0f) << "back at the start after 2 + 1.5 s";
}

// All twelve visits share one sandbox on purpose: the counter in the settings must build up from
// visit to visit, so there is no fresh set-up inside the loop.
TEST_F(LevelMapTest, TheHintRunsOnTheFirstTenVisitsAndNeverAgain) {
    for (int visit = 1; visit <= 12; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        const bool hint = visit <= 10;
        LevelSelect* map = runMap();
        EXPECT_EQ(map->isTouchEnabled(), !hint);
        runSeconds(1.0);
        // One second into a hint the map is about halfway out, near -372; without a hint it has
        // not moved. -100 separates the two clearly.
        EXPECT_EQ(innerX(map) < -100.0f, hint);
        // Four seconds in all, past the 3.5 seconds of the full hint, so the visit has been
        // counted and the map is at rest again.
        runSeconds(3.0);
        // The counter grows by one per hint and stays at 10 once the hints end: visits 11 and 12
        // add nothing.
        EXPECT_EQ(settings()->getIntegerForKey("isScrollTime"), std::min(visit, 10));
        EXPECT_TRUE(map->isTouchEnabled());
        EXPECT_FLOAT_EQ(innerX(map), 0.0f);
        director()->reset();
    }
}

TEST_F(LevelMapTest, LeavingBeforeTheHintTurnsBackDoesNotCountTheVisit) {
    runMap();
    // Still on the way out, half a second before the turn at 2 seconds where the visit would be
    // counted.
    runSeconds(1.5);
    director()->reset();
    // Runs past the moment of the turn. The old map object is still held by the test, so this
    // shows that its pending steps do not go on counting after the director has dropped it.
    runSeconds(1.0);
    EXPECT_EQ(settings()->getIntegerForKey("isScrollTime"), 0);
    LevelSelect* next = runMap();
    EXPECT_FALSE(next->isTouchEnabled()) << "the next visit shows the hint again";
}

// --- Back, menu, sound, home ----------------------------------------------------------------------

enum class Situation { PlainMap, MenuOpen, DuringHint, UnderNote, LevelChosen };

struct BackCase {
    const char* name;
    Situation situation;
    // Whether the key should take the player to the title screen.
    bool leaves;
    engine::KeyCode key = engine::KeyCode::KEY_BACK;
};

// An open menu does not block Back, since its items stay enabled. The hint, the note and a chosen
// level each switch the menu off, and Back is ignored with it.
const BackCase kBackCases[] = {
    {"on the plain map", Situation::PlainMap, true},
    {"any key on the plain map", Situation::PlainMap, true, engine::KeyCode::KEY_ESCAPE},
    {"with the menu open", Situation::MenuOpen, true},
    {"during the scroll hint", Situation::DuringHint, false},
    {"under the locked-level note", Situation::UnderNote, false},
    {"while an open level starts", Situation::LevelChosen, false},
};

TEST_F(LevelMapTest, BackGoesToTheTitleScreenOnlyWhileTheMenuIsOn) {
    for (const BackCase& c : kBackCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The hint row needs the visit counter at zero; in the other rows a hint would block Back
        // for the wrong reason.
        if (c.situation != Situation::DuringHint) hintSeen();
        LevelSelect* map = runMap();
        switch (c.situation) {
            case Situation::MenuOpen:
                tap(centreOf(map->getMenuButton()));
                runSeconds(0.5);
                ASSERT_TRUE(map->isMenuOpen());
                break;
            case Situation::DuringHint: runSeconds(1.0); break;
            case Situation::UnderNote:
                tapLevel(map, 3);
                runSeconds(1.0);
                break;
            case Situation::LevelChosen: tapLevel(map, 1); break;
            case Situation::PlainMap: break;
        }
        // The title screen's index is 0, so start from another value to make the router's write
        // visible.
        indexScene = 1;
        // Opening the menu has already played the click once in that row, so the key's own click
        // is measured as a difference.
        const size_t clicks = timesPlayed("playSound.mp3");
        testing_support::pressKey(c.key);
        // The index changes as soon as the key is handled; the scene itself is checked only after
        // the fade has had time to begin.
        EXPECT_EQ(indexScene == 0, c.leaves);
        EXPECT_EQ(timesPlayed("playSound.mp3"), clicks + (c.leaves ? 1u : 0u));
        runSeconds(0.4);
        EXPECT_EQ(leftTheMap(), c.leaves);
    }
}

// Two screens are used because on 1024 x 768 every scale is 1 and a wrong one would go unnoticed.
// On 1136 x 640 the horizontal scale is 1.109 and the uniform one 0.833.
TEST_F(LevelMapTest, TheMenuSlidesHomeAndSoundOutAndBack) {
    for (const engine::Size screen : {engine::Size(1024, 768), engine::Size(1136, 640)}) {
        SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
        TearDown();
        SetUp();
        hintSeen();
        director()->setVisibleSize(screen);
        const float sx = screen.width / 1024.0f, sy = screen.height / 768.0f, ms = std::min(sx, sy);
        auto expectAt = [](const engine::Node* n, float x, float y) {
            EXPECT_NEAR(n->getPositionX(), x, 1e-3f);
            EXPECT_NEAR(n->getPositionY(), y, 1e-3f);
        };
        LevelSelect* map = runMap();
        engine::MenuItemImage* home = map->getHomeItem();
        engine::MenuItemImage* sound = map->getSoundItem();
        // Home and sound start hidden exactly beneath the menu button, which is where the slide
        // begins.
        expectAt(map->getMenuButton(), 68 * sx, 710 * sy);
        expectAt(home, 68 * sx, 710 * sy);
        expectAt(sound, 68 * sx, 710 * sy);
        expectAt(map->getMoreGamesItem(), 956 * sx, 710 * sy);
        const engine::MenuItemImage* items[] = {map->getMenuButton(), home, sound, map->getMoreGamesItem()};
        for (const engine::MenuItemImage* item : items)
            EXPECT_FLOAT_EQ(item->getScale(), ms);
        EXPECT_FALSE(home->isVisible());
        EXPECT_FALSE(sound->isVisible());

        tap(centreOf(map->getMenuButton()));
        EXPECT_TRUE(map->isMenuOpen());
        runFrames(1);
        EXPECT_TRUE(home->isVisible());
        EXPECT_FALSE(home->isEnabled()) << "no taps during the slide";
        EXPECT_FALSE(map->getMenuButton()->isEnabled());
        runSeconds(0.25);
        // The starting point follows the screen's width but the distance follows the uniform
        // scale: on 1136 x 640, 68 * 1.109 + 100 * 0.833 = 158.8. The items also settle at a
        // height of 705, not the 710 they started from.
        expectAt(home, 68 * sx + 100 * ms, 705 * sy);
        expectAt(sound, 68 * sx + 200 * ms, 705 * sy);
        EXPECT_FLOAT_EQ(map->getMenuButton()->getScale(), ms) << "the pulse ends where it began";
        EXPECT_TRUE(home->isEnabled());
        EXPECT_TRUE(sound->isEnabled());
        EXPECT_TRUE(map->getMenuButton()->isEnabled());

        tap(centreOf(map->getMenuButton()));
        EXPECT_FALSE(map->isMenuOpen());
        runSeconds(0.25);
        // Back under the button horizontally, but the height stays 705: closing does not restore
        // the 710 of a newly built map.
        expectAt(home, 68 * sx, 705 * sy);
        expectAt(sound, 68 * sx, 705 * sy);
        EXPECT_FALSE(home->isVisible());
        EXPECT_FALSE(sound->isVisible());
        // One click for opening and one for closing.
        EXPECT_EQ(timesPlayed("playSound.mp3"), 2u);
    }
}

struct SoundCase {
    const char* name;
    bool soundOn;
};

TEST_F(LevelMapTest, SoundFollowsTheSettingAndTheSoundItemTogglesIt) {
    for (const SoundCase& c : {SoundCase{"arriving with sound on", true}, SoundCase{"arriving muted", false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        hintSeen();
        // Must be set before the map is built, because the map starts or withholds the music on
        // arrival.
        settings()->setBoolForKey("isSound", c.soundOn);
        LevelSelect* map = runMap();
        auto* audio = engine::AudioEngine::getInstance();
        // The setting, the music, the effects volume and both pictures of the item must agree
        // after every change; checking them together catches a toggle that updates only some of
        // them.
        auto expectSound = [&](bool on) {
            EXPECT_EQ(settings()->getBoolForKey("isSound"), on);
            EXPECT_EQ(audio->isBackgroundMusicPlaying(), on);
            EXPECT_FLOAT_EQ(audio->getEffectsVolume(), on ? 1.0f : 0.0f);
            EXPECT_EQ(map->getSoundItem()->getNormalImage()->getFileName(), on ? "BT_Sound.png" : "BT_Mute.png");
            EXPECT_EQ(map->getSoundItem()->getSelectedImage()->getFileName(), on ? "BT_Sound.png" : "BT_Mute.png");
        };
        expectSound(c.soundOn);
        if (c.soundOn) {
            EXPECT_EQ(audio->getBackgroundMusicFile(), "background music.mp3");
        }

        tap(centreOf(map->getMenuButton()));
        // The sound item is hidden and then disabled until the slide ends, so a tap any earlier
        // would miss it.
        runSeconds(0.3);
        tap(centreOf(map->getSoundItem()));
        expectSound(!c.soundOn);
        runSeconds(0.5);
        tap(centreOf(map->getSoundItem()));
        // Two taps must bring everything back to the state on arrival, from either starting point.
        expectSound(c.soundOn);
    }
}

TEST_F(LevelMapTest, HomeGoesToTheTitleScreen) {
    hintSeen();
    LevelSelect* map = runMap();
    tap(centreOf(map->getMenuButton()));
    runSeconds(0.3);
    // Set away from 0 so that Home's choice of the title screen can be seen.
    indexScene = 1;
    tap(centreOf(map->getHomeItem()));
    EXPECT_EQ(indexScene, 0);
    runSeconds(0.4);
    EXPECT_TRUE(leftTheMap());
}

// --- more games ---------------------------------------------------------------------------------------

struct MoreGamesCase {
    const char* name;
    // Value for isPlayGoogleAccountIndex. In these rows 2 sends the player to the store page
    // whatever else is set, and 1 lets the connection and the cache decide.
    int googleIndex;
    bool online;
    // Stands for both globals that mark the grid as ready; the test sets them together.
    bool gridCached;
    bool storePage;
    // Defaults to false, as only the last row expects the grid.
    bool grid = false;
};

// The store switch wins even when offline. Without it, being offline does nothing at all, and
// being online gives the grid if it is cached and the store page if not.
const MoreGamesCase kMoreGames[] = {
    {"offline", 1, false, false, false},
    {"offline with the grid cached", 1, false, true, false},
    {"online without the grid", 1, true, false, true},
    {"the store switch set", 2, false, false, true},
    {"the store switch set, grid cached", 2, true, true, true},
    {"online with the grid cached", 1, true, true, false, true},
};

TEST_F(LevelMapTest, MoreGamesOpensTheStorePageOrTheGrid) {
    for (const MoreGamesCase& c : kMoreGames) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        hintSeen();
        isPlayGoogleAccountIndex = c.googleIndex;
        online_ = c.online;
        isLoadMoreGames = c.gridCached;
        isLoadedAllImageFromServer = c.gridCached ? 1 : 0;
        LevelSelect* map = runMap();
        tap(centreOf(map->getMoreGamesItem()));
        EXPECT_EQ(timesPlayed("playSound.mp3"), 1u);
        const std::vector<HostCall> pages = callsOf("showMoreApps");
        // Asserted, not just expected, because the next step reads the first call.
        ASSERT_EQ(pages.size(), c.storePage ? 1u : 0u);
        if (c.storePage) {
            EXPECT_EQ(pages[0].arg, AppSettings::kDeveloperStorePage);
        }
        // The grid holds the map's touches until it reports its closing.
        EXPECT_EQ(map->isTouchEnabled(), !c.grid);
        EXPECT_EQ(AlertIndex_MoreGame, c.grid ? MoreGamesGrid : 0);
        // The grid must really be attached to the map, not only announced through the global
        // above.
        EXPECT_EQ(map->getChildByTag(1001) != nullptr, c.grid);
        runSeconds(0.5);
        EXPECT_NEAR(map->getMoreGamesItem()->getScale(), 1.0f, 1e-4f) << "the pulse ends where it began";
    }
}

// --- set-up and the pop-up signal ------------------------------------------------------------------------

TEST_F(LevelMapTest, EachVisitHidesTheBannerAndAsksForAnInterstitial) {
    hintSeen();
    LevelSelect* map = runMap();
    EXPECT_TRUE(AdManage);
    // Hiding the banner may be asked for more than once, but an interstitial must be requested
    // exactly once per visit.
    EXPECT_FALSE(callsOf("hideAd").empty());
    EXPECT_EQ(callsOf("loadAdmob").size(), 1u);
    engine::Node* strip = map->getChildByTag(MyAds::kTag);
    ASSERT_NE(strip, nullptr);
    EXPECT_STREQ(strip->className(), "MyAds");
    EXPECT_EQ(strip->getLocalZOrder(), MyAds::kDepth);
}

TEST_F(LevelMapTest, AClosedPopupGivesTheMapItsTouchesBack) {
    hintSeen();
    LevelSelect* map = runMap();
    // Puts the map in the state a pop-up leaves it in, without needing a real pop-up.
    map->TouchStatus(false);
    runFrames(3);
    EXPECT_FALSE(map->isTouchEnabled()) << "nothing turns touches on without the signal";
    // The closing pop-up speaks to the map only through this global. The map picks it up on its
    // next frame and resets it to 0, so one signal is acted on once.
    RingIndex = PopupClosedSignal;
    runFrames(1);
    EXPECT_EQ(RingIndex, 0);
    EXPECT_TRUE(map->isTouchEnabled());
    EXPECT_TRUE(map->getMenu()->isEnabled());
    EXPECT_TRUE(map->getScrollView()->isEnabled());
    EXPECT_TRUE(map->getScrollView()->isTouchEnabled());
}

// A closed signal can come when the map did not open the pop-up: the in-level exit prompt's
// Not now routes here and sends it 0.25 s later, into the new map during the fade.
enum class Hold { Hint, Note, LevelChosen, Home };

struct HoldCase {
    const char* name;
    Hold hold;
    double signalAt;       // seconds after the map was built
    double touchesBackAt;  // seconds after the map was built; below 0: never (the map is being left)
};

// 3.25 is the hint's way out plus the delay before its touches return. 3.35 for the note also
// includes the 0.05 seconds, three frames, spent on building the map and tapping. A signal at any
// earlier time must not move either moment.
const HoldCase kHolds[] = {
    {"the scroll hint, signal as the fade ends", Hold::Hint, 0.25, 3.25},
    {"the scroll hint, signal on its way back", Hold::Hint, 2.5, 3.25},
    {"the locked-level note", Hold::Note, 1.0, 3.35},
    {"an open level tapped", Hold::LevelChosen, 0.1, -1},
    {"Home tapped", Hold::Home, 0.5, -1},
};

TEST_F(LevelMapTest, AClosedSignalNeitherCutsTheHintOrTheNoteShortNorWakesAMapBeingLeft) {
    for (const HoldCase& c : kHolds) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.hold != Hold::Hint) hintSeen();
        LevelSelect* map = runMap();
        // Frames since the map was built; runMap has already run one. Each tap adds two.
        int elapsed = 1;
        switch (c.hold) {
            case Hold::Note:
                tapLevel(map, 2);
                elapsed += 2;
                break;
            case Hold::LevelChosen:
                tapLevel(map, 1);
                elapsed += 2;
                break;
            case Hold::Home:
                tap(centreOf(map->getMenuButton()));
                runSeconds(0.3);
                tap(centreOf(map->getHomeItem()));
                // Two taps of two frames and the 18 frames of the slide, which makes 23 and leaves
                // room before the signal at frame 30.
                elapsed += 4 + frames(0.3);
                EXPECT_FALSE(map->isTouchEnabled()) << "Home turns the touches off as Back does";
                EXPECT_FALSE(map->getMenu()->isEnabled());
                break;
            case Hold::Hint: break;
        }
        // Runs only what is left until the signal, so signalAt must lie later than the frames
        // already used by the row's set-up.
        runFrames(frames(c.signalAt) - elapsed);
        elapsed = frames(c.signalAt);
        RingIndex = PopupClosedSignal;
        runFrames(1);
        ++elapsed;
        // The signal is consumed even though it is not obeyed; left standing, it could release the
        // touches later.
        EXPECT_EQ(RingIndex, 0) << "the signal is taken";
        EXPECT_FALSE(map->isTouchEnabled());
        EXPECT_FALSE(map->getMenu()->isEnabled());
        EXPECT_FALSE(map->getScrollView()->isEnabled());

        // Back is still ignored, and (leaving) a second tap opens nothing more.
        indexScene = 1;
        testing_support::pressKey();
        // The key press uses a frame too.
        ++elapsed;
        EXPECT_EQ(indexScene, 1);
        if (c.touchesBackAt < 0) {
            tapLevel(map, 1);
            runSeconds(1.0);
            // At most one, since the row with a chosen level has already played its sound while
            // the Home row has played none.
            EXPECT_LE(timesPlayed("particle.mp3"), 1u);
            EXPECT_LE(childrenNamed(map, "RingAlertExtra"), 1);
            EXPECT_FALSE(map->isTouchEnabled());
            continue;
        }
        // Five seconds is well past the latest expected return, so a map that never wakes ends the
        // wait and fails the comparison below.
        const int back = testing_support::runUntil([&] { return map->isTouchEnabled(); }, 60 * 5);
        EXPECT_NEAR(elapsed + back, frames(c.touchesBackAt), 3);
        EXPECT_TRUE(map->getMenu()->isEnabled());
    }
}

// --- scrolling and screen sizes -------------------------------------------------------------------------

TEST_F(LevelMapTest, ADragScrollsTheMapWithoutOpeningALevel) {
    hintSeen();
    LevelSelect* map = runMap();
    const Vec2 start = centreOf(map->getLevelButton(1));
    // The drag starts on an open level's button, the case in which a scroll could be mistaken for
    // a tap.
    testing_support::drag(start, start - Vec2(150, 0));
    EXPECT_NEAR(innerX(map), -150.0f, 1.0f);
    EXPECT_EQ(timesPlayed("particle.mp3"), 0u);
    EXPECT_EQ(LevelNumber, 0);
    EXPECT_NEAR(centreOf(map->getLevelButton(1)).x, start.x - 150.0f, 1.0f);
    // The centre is worked out again from the scrolled position, so this tap lands 150 pixels left
    // of the first place.
    tapLevel(map, 1);
    EXPECT_EQ(timesPlayed("particle.mp3"), 1u) << "a tap where the button went opens it";
}

struct ScreenCase {
    const char* name;
    float width, height;
};

const ScreenCase kScreens[] = {
    {"4:3 tablet", 1024, 768},
    {"wide phone", 1136, 640},
    {"tall tablet", 1024, 900},
};

TEST_F(LevelMapTest, TheWholeTownScrollsIntoViewOnEveryScreen) {
    for (const ScreenCase& s : kScreens) {
        SCOPED_TRACE(s.name);
        TearDown();
        SetUp();
        hintSeen();
        director()->setVisibleSize(engine::Size(s.width, s.height));
        // The wide phone is limited by its height (ms = 0.833) and the tall tablet by its width
        // (sx = 1, sy = 1.172, ms = 1), so both directions of mismatch are covered.
        const float sx = s.width / 1024.0f, sy = s.height / 768.0f, ms = std::min(sx, sy);
        LevelSelect* map = runMap();
        engine::ScrollView* view = map->getScrollView();
        EXPECT_EQ(view->getContentSize(), engine::Size(s.width, s.height));
        const engine::Rect town = map->getBackground()->getBoundingBox();
        EXPECT_NEAR(town.size.width, view->getInnerContainerSize().width, 0.5f) << "the town fills the container";
        // The town is centred vertically on the screen, even on the tall tablet, where it does not
        // fill the height.
        EXPECT_NEAR(town.getMidY(), 384.0f * sy, 0.5f);
        EXPECT_EQ(map->getMenuButton()->getPosition(), Vec2(68 * sx, 710 * sy));
        EXPECT_FLOAT_EQ(map->getMenuButton()->getScale(), ms);

        // Every level is on screen at the start or once the map is dragged as far as it goes,
        // where the town's right edge meets the screen's.
        auto onScreen = [&](int n) {
            const Vec2 c = centreOf(map->getLevelButton(n));
            return c.x >= 0 && c.x <= s.width && c.y >= 0 && c.y <= s.height;
        };
        // One slot more than there are levels, because levels count from 1; slot 0 is unused.
        std::vector<bool> seen(LevelSelect::kLevelCount + 1, false);
        // Recorded before the drag, since scrolling to the far end can push the first levels off
        // the left side.
        for (int n = 1; n <= LevelSelect::kLevelCount; ++n) seen[n] = onScreen(n);
        // Pulls much further than the town reaches, so the map has to stop at its own limit.
        testing_support::drag(Vec2(s.width - 50, s.height / 2), Vec2(-2000, s.height / 2), 20);
        // On the wide phone this is 1136 - 1768 * 0.833 = -337.3; on the two 1024-wide screens it
        // is -744.
        EXPECT_NEAR(innerX(map), s.width - 1768.0f * ms, 0.5f);
        for (int n = 1; n <= LevelSelect::kLevelCount; ++n) EXPECT_TRUE(seen[n] || onScreen(n)) << "level " << n;
    }
}

}  // namespace
}  // namespace level_map_test
