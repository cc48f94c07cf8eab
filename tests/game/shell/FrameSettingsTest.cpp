#include "game/shell/FrameSettings.h"

#include "game/inventory/EquipmentLootItem.h"
#include "game/i18n/I18n.h"
#include "game/state/GameplayState.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace vendrel::quoravel {
namespace {

class FrameSettingsTest : public ::testing::Test {
protected:
    FrameSettingsTest()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quoravel-frame-settings-XXXXXX").string();
        dir = ::mkdtemp(pattern.data()) ? pattern : "quoravel-frame-settings";
        path = dir + "/" + settings::kGameSettingsFileName;
        i18n::setLanguage(i18n::Language::English);
    }
    ~FrameSettingsTest() override
    {
        i18n::setLanguage(i18n::Language::English);
        std::filesystem::remove_all(dir);
    }

    // The settings part of one frame, in the game's order; returns whether the file was written.
    bool frame()
    {
        const bool held = settingsSliderHeld(state);
        copyLanguageIntoSettings(state);
        return !held && saveSettingsWhenChanged(state, shell, path);
    }
    std::string fileText() const
    {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string dir;
    std::string path;
    GameplayState state;
    GameShellState shell;
};

TEST_F(FrameSettingsTest, SliderDragWritesOnceOnRelease)
{
    EXPECT_FALSE(frame()) << "unchanged settings are not written";
    EXPECT_FALSE(std::filesystem::exists(path));
    state.settingsModalOpen = 1;
    state.heldSettingsSlider = 3;
    int writes = 0;
    for (int i = 1; i <= 20; ++i) {
        state.settings.musicVolume = 0.5f - 0.02f * static_cast<float>(i);
        writes += frame() ? 1 : 0;
    }
    EXPECT_EQ(writes, 0);
    state.heldSettingsSlider = 0;
    for (int i = 0; i < 5; ++i) {
        writes += frame() ? 1 : 0;
    }
    EXPECT_EQ(writes, 1);
    EXPECT_NE(fileText().find("music_volume=0.1\n"), std::string::npos);
}

TEST_F(FrameSettingsTest, LanguageSwitchWritesOnceAndRelabelsOnce)
{
    state.bagItems[0] = systems::hud::buildBagItemFromEquipmentLoot({.kind = 1, .tier = 2, .statSeed = 77});
    state.bagItems[1].name = "Wood: ";
    state.bagItems[1].resourceKind = 2;
    state.bagItems[1].typeLabel = "Resource";
    state.equipmentSlots[0] = systems::hud::buildBagItemFromEquipmentLoot({.kind = 3, .tier = 1, .statSeed = 5});
    const std::string englishSword = state.bagItems[0].name;
    EXPECT_TRUE(relabelInventoryAfterLanguageChange(state, shell)) << "the first frame builds the texts";
    EXPECT_FALSE(relabelInventoryAfterLanguageChange(state, shell));

    i18n::setLanguage(i18n::Language::Vietnamese);
    int writes = 0;
    int relabels = 0;
    for (int i = 0; i < 4; ++i) {
        writes += frame() ? 1 : 0;
        relabels += relabelInventoryAfterLanguageChange(state, shell) ? 1 : 0;
    }
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(relabels, 1);
    EXPECT_NE(fileText().find("language=vi\n"), std::string::npos);
    EXPECT_EQ(state.bagItems[0].name, systems::hud::buildBagItemFromEquipmentLoot({.kind = 1, .tier = 2, .statSeed = 77}).name);
    EXPECT_NE(state.bagItems[0].name, englishSword);
    EXPECT_EQ(state.bagItems[1].name, i18n::g_stringsVI[12]);
    EXPECT_EQ(state.bagItems[1].typeLabel, i18n::g_stringsVI[294]);
    EXPECT_EQ(state.equipmentSlots[0].name, systems::hud::buildBagItemFromEquipmentLoot({.kind = 3, .tier = 1, .statSeed = 5}).name);
    EXPECT_TRUE(state.bagItems[2].name.empty()) << "empty slots stay empty";
}

TEST_F(FrameSettingsTest, FailedWriteKeepsTheChangePendingWithoutRetryingEveryFrame)
{
    state.settings.bloomEnabled = false;
    test::LogCapture log;
    {
        test::FileSizeLimit fullDisk(16); // the file cannot be written
        ASSERT_TRUE(fullDisk.active);
        for (int i = 0; i < 10; ++i) {
            EXPECT_FALSE(frame());
        }
    }
    EXPECT_EQ(log.count("AtomicFileWrite: failed to write the temporary file for "), 1);
    EXPECT_TRUE(shell.lastSavedSettings.bloomEnabled) << "the last-written copy only follows a real write";

    EXPECT_FALSE(frame()) << "the same settings are not retried";
    state.settings.shadowsEnabled = false;
    EXPECT_TRUE(frame());
    EXPECT_EQ(shell.lastSavedSettings, state.settings);
    EXPECT_EQ(settings::readGameSettingsFile(path), state.settings);
}

} // namespace
} // namespace vendrel::quoravel
