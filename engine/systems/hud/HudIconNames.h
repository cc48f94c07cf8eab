#pragma once

// The icon names the HUD's icon sets load, each from "assets/textures/icons/" + name + ".png".

#include <string>
#include <vector>

namespace vendrel::systems::hud {

// Icon image = kHudIconImageFolder + name + ".png"; icon mesh = kHudIconMeshFolder + name + ".obj".
inline constexpr const char* kHudIconImageFolder = "assets/textures/icons/";
inline constexpr const char* kHudIconMeshFolder = "assets/models/icons/";

// Icons that also have an OBJ mesh under "assets/models/icons/".
extern const std::vector<std::string> kHudIconNamesWithObjMesh;
extern const std::vector<std::string> kHudIconNamesSpriteOnly;
// kHudIconNamesWithObjMesh followed by kHudIconNamesSpriteOnly.
extern const std::vector<std::string> kHudIconNames;
extern const std::vector<std::string> kItemIconNames;
extern const std::vector<std::string> kSkillIconNames;

// a followed by b.
std::vector<std::string> concatenateIconNameLists(const std::vector<std::string>& a,
                                                  const std::vector<std::string>& b);

} // namespace vendrel::systems::hud
