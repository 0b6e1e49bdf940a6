// FadeIn: fades a node to full opacity.
#pragma once
#include "engine/actions/FadeTo.h"

namespace engine {

class FadeIn : public FadeTo {
public:
    /// Fades to 255 in duration seconds.
    static FadeIn* create(float duration);
    FadeIn* clone() const override;

protected:
    FadeIn() = default;
};

}  // namespace engine
