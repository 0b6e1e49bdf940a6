// LevelSelect: the level map. A horizontally scrolling town with the seven
// level buttons on it. A level is open when it is the first or the one before
// it has been completed; an open level sparkles and, half a second later,
// opens the loading screen that routes into the level. A locked level shows a
// note for 3.35 s. A menu button slides out Home and Sound; a more-games button
// sits on the right; Back (any key) returns to the title screen. On the first
// ten visits the map scrolls to its far end and back to show it can scroll.
//
// The buttons take their open or locked look once, when the map is built; a
// level completed elsewhere shows open on the next visit (the router always
// builds a new map). A tap asks the settings afresh.
#pragma once
#include <array>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/scene/Layer.h"
#include "engine/base/Vec2.h"
#include "screens/LevelMapDecorations.h"

namespace engine {
class Button;
class Event;
class EventListenerKeyboard;
class EventListenerTouchAllAtOnce;
class Menu;
class MenuItemImage;
class ParticleSystemQuad;
class Ref;
class Scene;
class ScrollView;
class Sprite;
class Touch;
}  // namespace engine

class LevelSelect : public engine::Layer {
public:
    static constexpr int kLevelCount = 7;
    /// Tag of the background sprite inside the scroll view.
    static constexpr int kBackgroundTag = 99;
    static constexpr int kMenuDepth = 10;
    /// Depth of the locked-level note.
    static constexpr int kNoteDepth = 15;
    /// Depth and tag of the more-games grid pop-up.
    static constexpr int kMoreGamesDepth = 101;
    static constexpr int kMoreGamesTag = 1001;
    /// Visits on which the scroll hint runs: while "isScrollTime" is at most this.
    static constexpr int kLastHintVisit = 9;
    /// Seconds: tap to loading screen; the locked note; the hint's two halves and the wait after.
    static constexpr float kLoadingDelay = 0.5f;
    static constexpr float kNoteSeconds = 3.35f;
    static constexpr float kHintOutSeconds = 2.0f;
    static constexpr float kHintBackSeconds = 1.5f;
    static constexpr float kHintTouchesBackAfter = 1.25f;

    /// A new scene holding one map; null when the map cannot be made.
    static engine::Scene* createScene();
    /// A new map (autoreleased); null when set-up fails.
    static LevelSelect* create();

    bool init() override;
    const char* className() const override { return "LevelSelect"; }

    /// Click handler of the level buttons; the level is the sender's tag.
    void onLevel(engine::Ref* sender);
    /// Opens the loading screen for loadingScreenTag (the argument is not used).
    void Next_Wait(int unused);
    /// Second half of the scroll hint: counts the visit and scrolls back.
    void CallIntertial();
    void onMenu(engine::Ref* sender);
    void onSound(engine::Ref* sender);
    void onHome(engine::Ref* sender);
    void onMoreGame(engine::Ref* sender);
    /// After the menu button's pulse: the menu's items take taps again.
    void enableMenu();
    /// Turns the map's touches on or off: its touch listener, the menu and the scroll view together.
    void TouchStatus(bool on);
    /// Every frame: a pop-up that closed gives the map its touches back, unless the hint or
    /// the note holds them or the map is being left.
    void checkSchedule();
    /// Applies "isSound" to the music, the effects volume and the Sound item.
    void SoundChecking();
    void addSprites();
    void addMenuItem();

    // --- what the map shows (tests, tools) -----------------------------------------
    /// True when level n (1..7) opens on a tap, as the settings stand now.
    static bool isLevelOpen(int n);
    engine::ScrollView* getScrollView() const { return scrollView_; }
    engine::Sprite* getBackground() const { return background_; }
    /// Button of level n (1..7), or null.
    engine::Button* getLevelButton(int n) const;
    engine::Menu* getMenu() const { return menu_; }
    engine::MenuItemImage* getMenuButton() const { return menuItem_; }
    engine::MenuItemImage* getHomeItem() const { return homeItem_; }
    engine::MenuItemImage* getSoundItem() const { return soundItem_; }
    engine::MenuItemImage* getMoreGamesItem() const { return moreGamesItem_; }
    bool isMenuOpen() const { return menuOpen_; }
    bool isTouchEnabled() const;
    const LevelMapDecorations& getDecorations() const { return decorations_; }
    /// The sparkle of the last open level tapped, or null.
    engine::ParticleSystemQuad* getSparkle() const { return sparkle_; }

protected:
    LevelSelect() = default;

private:
    /// Design point (1024 x 768 frame) to layer point.
    engine::Vec2 design(float x, float y) const { return {x * scaleX, y * scaleY}; }
    bool addScrollView();
    void addLevelButtons();
    void startScrollHint();
    void openLevel(int n);
    void showLockedNote();
    void toggleSound();
    /// The one place the more-games grid pop-up opens; null while it cannot.
    engine::Node* openMoreGamesGrid();
    /// Touches off until releaseTouches(), whatever closed signal comes meanwhile (the scroll
    /// hint, the locked note, and for good once the map is being left).
    void holdTouches();
    void releaseTouches();

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onKeyReleased(engine::KeyCode code, engine::Event* event);

    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float minScale = 1.0f;
    engine::Size visibleSize;
    engine::Vec2 origin;

    engine::ScrollView* scrollView_ = nullptr;
    engine::Sprite* background_ = nullptr;
    LevelMapDecorations decorations_;
    std::array<engine::Button*, kLevelCount> levelButtons_{};
    engine::Menu* menu_ = nullptr;
    engine::MenuItemImage* menuItem_ = nullptr;
    engine::MenuItemImage* homeItem_ = nullptr;
    engine::MenuItemImage* soundItem_ = nullptr;
    engine::MenuItemImage* moreGamesItem_ = nullptr;
    bool menuOpen_ = false;
    bool touchesHeld_ = false;
    engine::EventListenerTouchAllAtOnce* touchListener_ = nullptr;
    engine::EventListenerKeyboard* keyListener_ = nullptr;
    engine::ParticleSystemQuad* sparkle_ = nullptr;
};
