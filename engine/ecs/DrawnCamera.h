#pragma once

// Which entity a frame is drawn from, for the renderer and for anything that must see what it sees.

#include "engine/ecs/Components.h"
#include "engine/ecs/View.h"

namespace vendrel::ecs {

// The last entity, in the Camera store's dense order, that holds both a Camera and a Transform; 0 when
// none does.
inline Entity drawnCameraEntity(Registry& registry)
{
    Entity drawn = 0;
    View<Camera, Transform>(registry).each([&](Entity entity, Camera&, Transform&) { drawn = entity; });
    return drawn;
}

} // namespace vendrel::ecs
