// FadeOut: fades a node to fully transparent.
#pragma once
#include "engine/actions/FadeTo.h"

namespace engine {

class FadeOut : public FadeTo {
public:
    /// Fades to 0 in duration seconds.
    static FadeOut* create(float duration);
    FadeOut* clone() const override;

protected:
    FadeOut() = default;
};

}  // namespace engine
