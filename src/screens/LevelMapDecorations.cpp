#include "screens/LevelMapDecorations.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/JumpTo.h"
#include "engine/scene/Node.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/base/Random.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Sprite.h"

using engine::FiniteTimeAction;
using engine::Vec2;

namespace {

enum class Look {
    Smoke,        // a chimney's particle system, drawn over the whole scene
    Picture,      // a sprite
    LevelButtons  // where the map puts its level buttons
};

enum class Motion {
    None,
    Plant,     // pulse one second after the plant before, and sway
    RoadDirt,  // a slight shrink, one second after the dirt before
    Water,     // ripple frames
    RockLeft,  // floating garbage rocking -3 / 3 degrees
    RockRight, // floating garbage rocking 4 / -4 degrees after half a second
    HopLoop,   // hop in turn, forever
    HopRounds, // hop in turn, for the largest repeat count
    Breathe    // a tree, in one of two phases picked at random
};

enum class Anchor { Centre, Bottom, TopLeft };

struct Piece {
    Look look;
    const char* file;
    float x, y;  // background pixels (the water's pixels for pieces on the water)
    Anchor anchor;
    Motion motion;
    int k;        // place in its group: whose turn it is
    float cycle;  // seconds for the whole group to take its turns (hops)
    bool onWater = false;
};

constexpr const char* kSmoke = "cimney_smoke.plist";
constexpr const char* kTreeOne = "tree_1.png";
constexpr const char* kTreeTwo = "tree_2.png";
constexpr float kStreetHopCycle = 4.0f;
constexpr float kBinHopCycle = 3.0f;

// The town, back to front.
constexpr Piece kPieces[] = {
    {Look::Smoke, kSmoke, 1151, 495, Anchor::Centre, Motion::None, 0, 0},
    {Look::Smoke, kSmoke, 1551, 252, Anchor::Centre, Motion::None, 0, 0},
    {Look::Smoke, kSmoke, 930, 319, Anchor::Centre, Motion::None, 0, 0},

    {Look::Picture, "2_plant1.png", 856, 440, Anchor::Bottom, Motion::Plant, 0, 0},
    {Look::Picture, "2_plant2.png", 948, 480, Anchor::Bottom, Motion::Plant, 1, 0},
    {Look::Picture, "2_plant1.png", 1044, 523, Anchor::Bottom, Motion::Plant, 2, 0},

    {Look::Picture, "2_road_dirt1.png", 742, 358, Anchor::Centre, Motion::RoadDirt, 0, 0},
    {Look::Picture, "2_road_dirt2.png", 648, 402, Anchor::Centre, Motion::RoadDirt, 1, 0},

    {Look::Picture, "2_water_1.png", 0, 768, Anchor::TopLeft, Motion::Water, 0, 0},
    {Look::Picture, "2_garbage1.png", 246, 145, Anchor::Centre, Motion::RockLeft, 0, 0, true},
    {Look::Picture, "2_garbage2.png", 120, 120, Anchor::Centre, Motion::RockRight, 0, 0, true},
    {Look::Picture, "2_garbage3.png", 455, 225, Anchor::Centre, Motion::RockRight, 0, 0, true},
    {Look::Picture, "2_garbage4.png", 290, 225, Anchor::Centre, Motion::RockLeft, 0, 0, true},

    {Look::Picture, "2_dustbin_road.png", 645, 575, Anchor::Bottom, Motion::None, 0, 0},

    {Look::Picture, "4_garbage_1.png", 675, 704, Anchor::Bottom, Motion::HopLoop, 0, kStreetHopCycle},
    {Look::Picture, "4_garbage_2.png", 726, 660, Anchor::Bottom, Motion::HopLoop, 1, kStreetHopCycle},
    {Look::Picture, "4_garbage_3.png", 786, 665, Anchor::Bottom, Motion::HopLoop, 2, kStreetHopCycle},
    {Look::Picture, "4_garbage_4.png", 764, 627, Anchor::Bottom, Motion::HopLoop, 3, kStreetHopCycle},

    {Look::LevelButtons, nullptr, 0, 0, Anchor::Centre, Motion::None, 0, 0},

    {Look::Picture, "5_dustbin_1.png", 1470, 570, Anchor::Bottom, Motion::HopRounds, 0, kBinHopCycle},
    {Look::Picture, "5_dustbin_2.png", 1505, 555, Anchor::Bottom, Motion::HopRounds, 1, kBinHopCycle},
    {Look::Picture, "5_dustbin_3.png", 1545, 540, Anchor::Bottom, Motion::HopRounds, 2, kBinHopCycle},

    {Look::Picture, "5_garbage1.png", 1537, 623, Anchor::Centre, Motion::HopRounds, 0, kBinHopCycle},
    {Look::Picture, "5_garbage2.png", 1576, 645, Anchor::Centre, Motion::HopRounds, 1, kBinHopCycle},
    {Look::Picture, "5_garbage3.png", 1454, 663, Anchor::Centre, Motion::HopRounds, 2, kBinHopCycle},

    {Look::Picture, kTreeOne, 43, 333, Anchor::Bottom, Motion::Breathe, 0, 0},
    {Look::Picture, kTreeOne, 354, 292, Anchor::Bottom, Motion::Breathe, 0, 0},
    {Look::Picture, kTreeOne, 429, 479, Anchor::Bottom, Motion::Breathe, 0, 0},
    {Look::Picture, kTreeOne, 672, 440, Anchor::Bottom, Motion::Breathe, 0, 0},
    {Look::Picture, kTreeOne, 810, 18, Anchor::Bottom, Motion::Breathe, 0, 0},
    {Look::Picture, kTreeOne, 1173, 545, Anchor::Bottom, Motion::Breathe, 0, 0},
    {Look::Picture, kTreeOne, 1745, 510, Anchor::Bottom, Motion::Breathe, 0, 0},
    {Look::Picture, kTreeOne, 1714, 260, Anchor::Bottom, Motion::Breathe, 0, 0},

    {Look::Picture, kTreeTwo, 214, -5, Anchor::Bottom, Motion::Breathe, 0, 0},
    {Look::Picture, kTreeTwo, 615, 88, Anchor::Bottom, Motion::Breathe, 0, 0},
    {Look::Picture, kTreeTwo, 1217, 236, Anchor::Bottom, Motion::Breathe, 0, 0},
    {Look::Picture, kTreeTwo, 996, 676, Anchor::Bottom, Motion::Breathe, 0, 0},
    {Look::Picture, kTreeTwo, 1451, 690, Anchor::Bottom, Motion::Breathe, 0, 0},
    {Look::Picture, kTreeTwo, 1743, 680, Anchor::Bottom, Motion::Breathe, 0, 0},
    {Look::Picture, kTreeTwo, 1613, 490, Anchor::Bottom, Motion::Breathe, 0, 0},
};

// The smoke rises over roofs and trees alike, whatever their place among the children.
constexpr float kSmokeGlobalZ = 1.0f;

// The plants' sway, by plant: four quarter-second turns, then a rest.
struct Sway {
    float angles[4];
    float rest;
};
constexpr Sway kSways[] = {
    {{4, 0, -4, 0}, 2.0f},
    {{-4, 0, 4, 0}, 1.0f},
    {{4, 0, -4, 0}, 0.0f},
};

constexpr int kWaterFrames = 9;
constexpr float kWaterFrameSeconds = 0.2f;

constexpr float kHopSeconds = 1.0f;
constexpr float kHopHeight = 10.0f;
constexpr unsigned int kHopsPerTurn = 2;
constexpr uint32_t kLargestRepeatCount = 0xffffffffu;

// A pause, or nothing for none (sequences skip null steps).
FiniteTimeAction* pause(float seconds) { return seconds > 0.0f ? engine::DelayTime::create(seconds) : nullptr; }

// Members of a group each take their turn of one second in the group's cycle.
FiniteTimeAction* inTurn(int k, float cycle, FiniteTimeAction* turn) {
    const float before = static_cast<float>(k);
    return engine::Sequence::create(pause(before), turn, pause(cycle - 1.0f - before));
}

FiniteTimeAction* pulse(float scale) {
    return engine::Sequence::create(engine::ScaleTo::create(0.5f, scale), engine::ScaleTo::create(0.5f, 1.0f));
}

FiniteTimeAction* sway(const Sway& s) {
    std::vector<FiniteTimeAction*> steps;
    for (float a : s.angles) steps.push_back(engine::RotateTo::create(0.25f, a));
    steps.push_back(pause(s.rest));
    return engine::Sequence::create(steps);
}

FiniteTimeAction* rock(float delay, float first, float second) {
    return engine::Sequence::create(pause(delay), engine::RotateTo::create(0.4f, first),
                                    engine::RotateTo::create(0.4f, second));
}

FiniteTimeAction* ripple() {
    auto* animation = engine::Animation::create(kWaterFrameSeconds);
    char name[32];
    for (int i = 1; i <= kWaterFrames; ++i) {
        std::snprintf(name, sizeof name, "2_water_%d.png", i);
        animation->addFrame(name);
    }
    return engine::Animate::create(animation);
}

// Neighbouring trees breathe out of step: a coin toss picks the squash first or the shrink first.
FiniteTimeAction* breath() {
    if ((engine::random32() & 1u) == 0)
        return engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.0f, 0.96f), engine::ScaleTo::create(0.5f, 1.0f));
    return engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.0f, 1.0f), engine::ScaleTo::create(0.5f, 0.96f));
}

FiniteTimeAction* hop(const Piece& p, const Vec2& home) {
    return inTurn(p.k, p.cycle, engine::JumpTo::create(kHopSeconds, home, kHopHeight, kHopsPerTurn));
}

// Every motion loops for as long as the map is shown.
void startMotion(const Piece& p, engine::Node* node) {
    auto loop = [node](FiniteTimeAction* round) { node->runAction(engine::RepeatForever::create(round)); };
    switch (p.motion) {
        case Motion::None: return;
        case Motion::Plant:
            // Growing and swaying are two loops of their own lengths on the same plant.
            loop(inTurn(p.k, 3.0f, pulse(1.1f)));
            loop(sway(kSways[p.k]));
            return;
        case Motion::RoadDirt: return loop(inTurn(p.k, 2.0f, pulse(0.96f)));
        case Motion::Water: return loop(ripple());
        case Motion::RockLeft: return loop(rock(0.0f, -3.0f, 3.0f));
        case Motion::RockRight: return loop(rock(0.5f, 4.0f, -4.0f));
        case Motion::HopLoop: return loop(hop(p, node->getPosition()));
        case Motion::HopRounds:
            node->runAction(engine::Repeat::create(hop(p, node->getPosition()), kLargestRepeatCount));
            return;
        case Motion::Breathe: return loop(breath());
    }
}

Vec2 anchorOf(Anchor a) {
    switch (a) {
        case Anchor::Bottom: return {0.5f, 0.0f};
        case Anchor::TopLeft: return {0.0f, 1.0f};
        case Anchor::Centre: break;
    }
    return {0.5f, 0.5f};
}

engine::Node* makeNode(const Piece& p) {
    if (p.look == Look::Smoke) {
        engine::Node* smoke = engine::ParticleSystemQuad::create(p.file);
        if (smoke) smoke->setGlobalZOrder(kSmokeGlobalZ);
        return smoke;
    }
    engine::Node* sprite = engine::Sprite::create(p.file);
    if (sprite) sprite->setAnchorPoint(anchorOf(p.anchor));
    return sprite;
}

}  // namespace

void LevelMapDecorations::build(engine::Node* background, const std::function<void()>& addLevelButtons) {
    nodes_.clear();
    water_ = nullptr;
    countBeforeButtons_ = 0;
    if (!background) return;
    for (const Piece& p : kPieces) {
        if (p.look == Look::LevelButtons) {
            countBeforeButtons_ = nodes_.size();
            if (addLevelButtons) addLevelButtons();
            continue;
        }
        engine::Node* node = makeNode(p);
        if (!node) continue;
        node->setPosition(Vec2(p.x, p.y));
        engine::Node* parent = p.onWater && water_ ? water_ : background;
        parent->addChild(node, 0);
        if (p.motion == Motion::Water) water_ = node;
        startMotion(p, node);
        nodes_.push_back(node);
    }
}
