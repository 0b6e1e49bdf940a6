// LevelSkeletonParams: what one level scene tells the shared level skeleton
// (LevelScene) about itself. Plain data, filled in by the level and handed to
// LevelScene's constructor; everything the skeleton does with it is in
// LevelScene.h.
//
// Positions are design units (the 1024 x 768 frame), times seconds.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/base/Vec2.h"

namespace engine {
class Scene;
}

struct LevelSkeletonParams {
    /// DelaySound(number): a clip, looping or not; optionally followed by a DelayTask step.
    struct Effect {
        int number = 0;
        const char* file = "";
        bool loop = false;
        int thenDelayTask = 0;  ///< DelayTask number run right after the clip starts; 0 none
    };

    /// DelayParticle(number, parent, pos): a particle system with its sound.
    struct Particle {
        int number = 0;
        /// Particle file; with a "%d" in it, a random file numbered 0 .. randomFiles - 1.
        const char* file = "";
        int randomFiles = 0;
        const char* sound = "particle.mp3";
        bool globalDepth1 = false;  ///< drawn over the whole scene
        bool thenPraise = false;    ///< a praise clip (onFeedBackSound) follows
    };

    /// soapSound(number): a clip that may not overlap itself for busySeconds.
    struct ThrottledEffect {
        int number = 0;
        const char* file = "";
        float busySeconds = 0.0f;
    };

    /// One leg of a hint hand's loop. A move-to (the default) or a place goes to the hand's
    /// start point plus an offset; the offset is `offset` in plain units, plus `minOffset`
    /// times minScale, plus `screenOffset` times (scaleX, scaleY), worked out when the
    /// gesture starts (the scale factors are known by then). A fade goes to `opacity`;
    /// a delay only waits. `seconds` is the leg's time (a place takes none).
    struct ArrowLeg {
        enum class Kind { MoveTo, Place, FadeTo, Delay };
        engine::Vec2 offset;
        float seconds = 0.0f;
        Kind kind = Kind::MoveTo;
        engine::Vec2 minOffset{};
        engine::Vec2 screenOffset{};
        uint8_t opacity = 255;
    };
    /// An ArrowMove type of the level's own (type 2, the vertical bob, is built in).
    struct ArrowGesture {
        int type = 0;
        std::vector<ArrowLeg> legs;
        /// The hand is made fully opaque before its loop starts (else its opacity is left as it is).
        bool opaqueStart = false;
    };

    // --- level menu -----------------------------------------------------------------------
    float menuRowY = 705.0f;     ///< design y of Menu, Home, Sound and more-games
    float homeSlideX = 168.0f;   ///< design x of Home when slid out
    float soundSlideX = 268.0f;  ///< design x of Sound when slid out
    int menuDepth = 10;          ///< depth of the level menu in the layer

    // --- numbered hand-overs (Next_Wait); 0 means the level has no such form --------
    int storyIntroWait = 2;
    int levelCompleteWait = 3;
    int nextSceneWait = 1;
    /// The next scene of a multi-scene level (null: none).
    engine::Scene* (*nextScene)() = nullptr;

    // --- praise voices (onFeedBackSound) --------------------------------------------
    std::vector<const char*> praiseClips;
    /// The praise tables the levels share: nine voices (modulus 9), and the fifteen of the
    /// house and the truck (modulus 15; "super.mp3" twice and "fabuslous.mp3" again last).
    static const std::vector<const char*>& ninePraiseClips() {
        static const std::vector<const char*> clips = {
            "awesome.mp3",  "fabuslous.mp3",  "fantastic.mp3",    "have_so_much_funn.mp3", "impressive.mp3",
            "nicework.mp3", "perfect-04.mp3", "thank_kindly.mp3", "woderful.mp3"};
        return clips;
    }
    static const std::vector<const char*>& fifteenPraiseClips() {
        static const std::vector<const char*> clips = {
            "awesome.mp3",    "fabuslous.mp3", "fantastic.mp3", "have_so_much_funn.mp3", "impressive.mp3",
            "looks_great.mp3", "my_favorite-02.mp3", "nicework.mp3", "perfect-04.mp3", "super.mp3",
            "super.mp3",      "thank_kindly.mp3", "woderful.mp3", "wow-01.mp3", "fabuslous.mp3"};
        return clips;
    }
    /// The random pick is random32() % praiseModulus.
    int praiseModulus = 0;

    // --- numbered effects -----------------------------------------------------------
    std::vector<Effect> effects;
    /// DelaySound(99) stops every effect.
    bool soundStop99 = false;
    std::vector<Particle> particles;
    std::vector<ThrottledEffect> throttledEffects;

    // --- hint gestures and the step pattern ------------------------------------------
    std::vector<ArrowGesture> arrowGestures;
    /// Seconds from HandIndication to the touches coming back.
    float handIndicationDelay = 0.15f;
};
