/*
 * Tests the per-frame settings save. Each test gets its own scratch folder for the settings file,
 * and the language is reset to English before and after each test. `frame()` runs the save steps
 * in the game's order. The tests check three things: a held slider delays the write until it is
 * released, a language switch gives exactly one write and one inventory relabel, and a failed
 * write is still taken as the saved copy.
 */
#include "game/shell/FrameSettings.h"

#include "game/inventory/EquipmentLootItem.h"
#include "game/i18n/I18n.h"
#include "game/state/GameplayState.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace vendrel::quoravel {
namespace {

class FrameSettingsTest : public ::testing::Test {
protected:
    FrameSettingsTest()
    {
        // `mkdtemp` overwrites the trailing XXXXXX of the buffer in place, which is why it gets
        // `pattern.data()`; if it fails, a relative folder name is used instead.
        std::string pattern = (std::filesystem::temp_directory_path() / "quoravel-frame-settings-XXXXXX").string();
        dir = ::mkdtemp(pattern.data()) ? pattern : "quoravel-frame-settings";
        path = dir + "/" + settings::kGameSettingsFileName;
        // The language is global state, so every test starts from English texts whatever ran
        // before it.
        i18n::setLanguage(i18n::Language::English);
    }
    ~FrameSettingsTest() override
    {
        // Switching back here keeps a test that switched to Vietnamese from leaking into the next
        // test.
        i18n::setLanguage(i18n::Language::English);
        std::filesystem::remove_all(dir);
    }

    // The settings part of one frame, in the game's order; returns whether the file was written.
    bool frame()
    {
        // The held state is read first, and `&&` short-circuits, so the save is not even called
        // mid-drag. The last-saved copy therefore stays at the pre-drag values until release.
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
    // A fresh state matches the shell's last-saved copy, so nothing counts as changed.
    EXPECT_FALSE(frame()) << "unchanged settings are not written";
    EXPECT_FALSE(std::filesystem::exists(path));
    state.settingsModalOpen = 1;
    state.heldSettingsSlider = 3;
    int writes = 0;
    for (int i = 1; i <= 20; ++i) {
        // The final pass (i = 20) gives 0.5 - 0.4 = 0.1, the value checked in the file after
        // release.
        state.settings.musicVolume = 0.5f - 0.02f * static_cast<float>(i);
        writes += frame() ? 1 : 0;
    }
    EXPECT_EQ(writes, 0);
    state.heldSettingsSlider = 0;
    // Only the first frame after release writes; it records the settings as saved, so the other
    // four see no change.
    for (int i = 0; i < 5; ++i) {
        writes += frame() ? 1 : 0;
    }
    EXPECT_EQ(writes, 1);
    EXPECT_NE(fileText().find("music_volume=0.1\n"), std::string::npos);
}

TEST_F(FrameSettingsTest, LanguageSwitchWritesOnceAndRelabelsOnce)
{
    // Two equipment items are built from loot data and one resource is filled in by hand;
    // `bagItems[2]` is left empty on purpose.
    state.bagItems[0] = systems::hud::buildBagItemFromEquipmentLoot({.kind = 1, .tier = 2, .statSeed = 77});
    state.bagItems[1].name = "Wood: ";
    state.bagItems[1].resourceKind = 2;
    state.bagItems[1].typeLabel = "Resource";
    state.equipmentSlots[0] = systems::hud::buildBagItemFromEquipmentLoot({.kind = 3, .tier = 1, .statSeed = 5});
    const std::string englishSword = state.bagItems[0].name;
    EXPECT_TRUE(relabelInventoryAfterLanguageChange(state, shell)) << "the first frame builds the texts";
    EXPECT_FALSE(relabelInventoryAfterLanguageChange(state, shell));

    // `frame()` copies this global language into the settings, and that copy is the change the
    // save step sees.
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
    // Building the same loot again under Vietnamese must give the same name, so the relabel
    // rebuilds the text from loot data rather than keeping the English text.
    EXPECT_EQ(state.bagItems[0].name, systems::hud::buildBagItemFromEquipmentLoot({.kind = 1, .tier = 2, .statSeed = 77}).name);
    EXPECT_NE(state.bagItems[0].name, englishSword);
    // The hand-set resource name and type label are replaced by the Vietnamese table entries the
    // test indexes.
    EXPECT_EQ(state.bagItems[1].name, i18n::g_stringsVI[12]);
    EXPECT_EQ(state.bagItems[1].typeLabel, i18n::g_stringsVI[294]);
    EXPECT_EQ(state.equipmentSlots[0].name, systems::hud::buildBagItemFromEquipmentLoot({.kind = 3, .tier = 1, .statSeed = 5}).name);
    EXPECT_TRUE(state.bagItems[2].name.empty()) << "empty slots stay empty";
}

// A write that fails still makes the live settings the last-saved copy: the same settings are not
// tried again, and going back to the copy that is on disk counts as a change of its own.
TEST_F(FrameSettingsTest, FailedWriteIsTakenAsSavedAndTriedAgainOnlyAfterTheNextChange)
{
    // The two ways the write can fail: at open, or while writing.
    struct Case {
        const char* name;
        bool missingFolder; // the file cannot be opened
        bool fullDisk;      // it opens but its text cannot be written
    };
    for (const Case& c : {Case{"missing folder", true, false}, Case{"full disk", false, true}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir + "/" + (c.missingFolder ? "missing" : "present");
        if (!c.missingFolder) {
            std::filesystem::create_directory(folder);
        }
        const std::string file = folder + "/" + settings::kGameSettingsFileName;
        GameplayState live;
        GameShellState saved;
        const auto step = [&] { return saveSettingsWhenChanged(live, saved, file); };

        // The log is captured to prove the failure stays silent.
        test::LogCapture log;
        live.settings.bloomEnabled = false;
        {
            std::optional<test::FileSizeLimit> limit;
            if (c.fullDisk) {
                // The limit is asserted active so that the full-disk case cannot pass without any
                // failing write.
                limit.emplace(16);
                ASSERT_TRUE(limit->active);
            }
            // All ten steps return false: the first write fails, and the later steps see no
            // change.
            for (int i = 0; i < 10; ++i) {
                EXPECT_FALSE(step());
            }
            EXPECT_EQ(saved.lastSavedSettings, live.settings) << "the failed settings count as saved";
        }
        EXPECT_EQ(log.all(), "") << "a failed settings write is not reported";
        // The size limit ended with its scope, so for both cases the folder is writable from here
        // on.
        std::filesystem::create_directories(folder);
        EXPECT_FALSE(step()) << "the same settings are not retried once the folder is writable";
        EXPECT_FALSE(std::filesystem::exists(file));

        live.settings.bloomEnabled = true; // back to the defaults, which were never written
        EXPECT_TRUE(step()) << "going back to what is on disk is a change of its own";
        EXPECT_EQ(settings::readGameSettingsFile(file), live.settings);
    }
}

} // namespace
} // namespace vendrel::quoravel
