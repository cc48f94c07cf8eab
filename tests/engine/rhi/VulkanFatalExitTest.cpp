// The device's fatal start-up exits, each in a process of its own: exit status 1 and the exact text on
// standard error.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Runs a probe executable in a child process with a changed environment, captures its standard
// error through a temporary file, and checks the exit status and message text for each fatal
// start-up path. runProbe copies environ into a sorted map, drops DISPLAY, applies the overrides,
// rebuilds an envp array, sends the child's descriptor 2 to a file, waits for the child, then
// reads and deletes the file. The probe always runs in "null-window" mode, so the tests differ
// only by environment. expectFatal then checks status 1, the "Vulkan RHI: " prefix and the advice
// that follows the message.
extern char** environ;

namespace {

struct ProbeResult {
    // Stays -1 when the spawn fails or the child ends by a signal instead of exiting.
    int exitStatus = -1;
    std::string err;
};

// Runs the probe with the test's environment changed by `overrides` (an empty value removes the
// variable) and without a display, so that the fatal box cannot wait for a click.
ProbeResult runProbe(const std::map<std::string, std::string>& overrides)
{
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Entries with no '=' are skipped, and a later entry with the same name overwrites an
        // earlier one.
        const size_t equals = text.find('=');
        if (equals != std::string::npos) {
            environment[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    // Removed before the overrides are applied, so an override could still set DISPLAY again.
    environment.erase("DISPLAY");
    for (const auto& [name, value] : overrides) {
        if (value.empty()) {
            environment.erase(name);
        } else {
            environment[name] = value;
        }
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : environment) {
        envText.push_back(name + "=" + value);
    }
    // envp points into the strings owned by envText, so envText must not change or go out of scope
    // before the spawn.
    std::vector<char*> envp;
    for (std::string& text : envText) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    // The file name carries this test process's pid, so test processes running at the same time
    // write to different files.
    const std::string errPath = std::filesystem::temp_directory_path() / ("vendrel-fatal-probe-" + std::to_string(getpid()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard error is opened onto the file, truncated on each run and readable only
    // by the owner (0600).
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string probe = VENDREL_FATAL_PROBE;
    std::string mode = "null-window";
    char* argv[] = {probe.data(), mode.data(), nullptr};
    pid_t pid = 0;
    ProbeResult result;
    if (posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv, envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // If the spawn failed, the file may not exist; err then stays empty and fopen returns null.
    if (FILE* file = std::fopen(errPath.c_str(), "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            result.err.append(buffer, n);
        }
        std::fclose(file);
    }
    std::remove(errPath.c_str());
    return result;
}

const std::string kAdvice = "\n\nUpdate your graphics driver and start the game again.";

void expectFatal(const ProbeResult& result, const std::string& message)
{
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_NE(result.err.find("Vulkan RHI: " + message), std::string::npos) << result.err;
    // The second search pins the advice directly after the message, e.g. "No Vulkan driver was
    // found on this computer.\n\nUpdate your graphics driver…".
    EXPECT_NE(result.err.find(message + kAdvice), std::string::npos) << result.err;
}

TEST(VulkanFatalExit, ANullWindowCannotBeDrawn)
{
    expectFatal(runProbe({}), "The game window cannot be drawn with Vulkan.");
}

TEST(VulkanFatalExit, AMissingDriverFailsInstanceCreation)
{
    // The loader is pointed at a driver manifest path that does not exist, so no driver loads.
    expectFatal(runProbe({{"VK_ICD_FILENAMES", "/nonexistent.json"}}),
                "The Vulkan driver could not start (vkCreateInstance failed).");
}

TEST(VulkanFatalExit, ALoaderWithoutItsEntryPointMeansNoDriver)
{
    const char* path = std::getenv("LD_LIBRARY_PATH");
    std::string libraryPath = VENDREL_FAKE_LOADER_DIR;
    // An unset or empty existing path adds no trailing ':', so the fake loader directory is
    // searched first and alone.
    if (path != nullptr && *path != '\0') {
        libraryPath += std::string(":") + path;
    }
    expectFatal(runProbe({{"LD_LIBRARY_PATH", libraryPath}}), "No Vulkan driver was found on this computer.");
}

TEST(VulkanFatalExit, AHiddenValidationLayerOnlyWarns)
{
    // An empty directory as the only layer path means the validation layer cannot be found while
    // validation is requested.
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "vendrel-no-layers";
    std::filesystem::create_directories(empty);
    const ProbeResult result = runProbe({{"VK_LAYER_PATH", empty.string()}, {"VENDREL_VULKAN_VALIDATION", "1"}});
    EXPECT_NE(result.err.find("Vulkan RHI: validation requested but VK_LAYER_KHRONOS_validation is missing"),
              std::string::npos)
        << result.err;
    // Start-up goes on past the instance: it stops only at the missing window.
    expectFatal(result, "The game window cannot be drawn with Vulkan.");
}

} // namespace
