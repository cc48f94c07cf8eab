#pragma once

// The look of the hover highlight drawn around the entity under the pointer.

#include "engine/core/Math.h"

namespace vendrel::systems::hover {

struct HoverHighlightTuning {
    static constexpr core::Vec3 kRingColor{1.0f, 0.95f, 0.75f};
    static constexpr core::Vec3 kAuraColor{1.0f, 0.78f, 0.4f};
    static constexpr core::Vec3 kMoteColor{1.0f, 0.9f, 0.55f};
};

} // namespace vendrel::systems::hover
