// The settings file's text, and what is written back from what was read.

#include "fuzz/FuzzSupport.h"
#include "game/settings/GameSettings.h"

using namespace vendrel::quoravel::settings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const GameSettings settings = parseGameSettingsText(std::string(reinterpret_cast<const char*>(data), size));
    formatGameSettingsText(settings);
    return 0;
}
