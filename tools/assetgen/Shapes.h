#pragma once

// Static models: town kinds, ground-cover tiles, held gear, items and loot, and the OBJ models.

#include "tools/assetgen/Mesh.h"

#include <string>

namespace vendrel::tools::assetgen {

struct Footprint {
    float minX = -1.0f;
    float maxX = 1.0f;
    float minZ = -1.0f;
    float maxZ = 1.0f;
    float height = 1.0f;
};

// A model of the kind named by `name` (the file stem), exactly filling the footprint from the ground
// to `height`; `town` picks the colours. `far` gives the simpler far model.
Mesh townModel(const std::string& name, const std::string& town, const Footprint& box, bool far);

// An 8 m ground-cover tile of the named surface: tufts, stones or setts up to `height`.
Mesh groundCoverTile(const std::string& surface, uint32_t variant, uint32_t color, float height);

// Gear and items by group (see the asset table) and name.
Mesh gearModel(const std::string& group);
Mesh itemModel(const std::string& group, const std::string& name, uint32_t index);

// Wavefront OBJ text of the rock mountain, a special arrow or a HUD icon mesh.
std::string objModel(const std::string& group, const std::string& name);

} // namespace vendrel::tools::assetgen
