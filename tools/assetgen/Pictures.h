#pragma once

// Pictures: tiling ground, rock and paving maps from value noise, the sky, particle sprites, UI
// pictures, icons and the login backdrop frames. Encoded as PNG or JPEG by the path's ending.

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::tools::assetgen {

enum class MapRole { Color, Normal, Roughness, Arm };

// `group` is "<town slug>/ground", "<slug>/rock", "<slug>/paving" or a texture set name.
std::vector<uint8_t> materialMap(const std::string& group, MapRole role, bool png);
std::vector<uint8_t> skyPicture(const std::string& slug);
std::vector<uint8_t> particleSprite(const std::string& path, const std::string& group, uint32_t index);
std::vector<uint8_t> uiPicture(const std::string& group, bool png);
std::vector<uint8_t> iconPicture(const std::string& name, uint32_t index);
std::vector<uint8_t> iconAtlas();
std::vector<uint8_t> backdropFrame(uint32_t frame, uint32_t frameCount);

} // namespace vendrel::tools::assetgen
