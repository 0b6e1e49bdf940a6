// FadeTo: changes a node's opacity from its value at start to a given one.
#pragma once
#include <cstdint>

#include "engine/actions/Action.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    /// Fades to opacity (0..255) in duration seconds.
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    uint8_t getToOpacity() const { return to_; }

protected:
    FadeTo() = default;
    bool init(float duration, uint8_t opacity);

private:
    uint8_t from_ = 255;
    uint8_t to_ = 255;
};

}  // namespace engine
