// The dependency rules of the source tree, checked on the files themselves: the engine (and its tests
// and benchmarks) includes no game header, the RHI includes no renderer header, and in the program
// only the Linux platform layer and the Xlib surface file include SDL, X11 or Beast.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct IncludeRule {
    std::string_view name;
    std::string_view scope;                // folder (relative, '/'-separated) whose files the rule checks
    std::vector<std::string_view> allowed; // folders or files inside the scope that may include it
    std::vector<std::string_view> forbidden; // include targets, with their opening quote or bracket
};

const std::vector<IncludeRule>& includeRules()
{
    static const std::vector<IncludeRule> rules{
        {"engine includes game", "engine/", {}, {"\"game/"}},
        {"engine tests include game", "tests/engine/", {}, {"\"game/", "\"tests/game/"}},
        {"engine benchmarks include game", "bench/engine/", {}, {"\"game/", "\"tests/game/"}},
        {"rhi includes renderer", "engine/rhi/", {}, {"\"engine/renderer/"}},
        {"platform library outside the Linux layer",
         "",
         {"engine/platform/linux/", "engine/rhi/vulkan/VulkanSurfaceXlib.cpp", "server/", "tests/", "tools/", "fuzz/",
          "bench/"},
         {"<SDL", "\"SDL", "<X11/", "\"X11/", "<boost/beast"}},
    };
    return rules;
}

bool isSourceFile(const fs::path& path)
{
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".inl";
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The include target of an `#include` line ("\"game/x.h\"" or "<SDL.h>"), empty for other lines.
std::string_view includeTarget(std::string_view line)
{
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] != '#') {
        return {};
    }
    line.remove_prefix(first + 1);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    if (!startsWith(line, "include")) {
        return {};
    }
    line.remove_prefix(7);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    return line;
}

// "file:line: rule: include line" for every include that breaks a rule, over the source files below
// engine/, game/, app/, server/, tests/, bench/, tools/ and fuzz/ of `root` (build folders are not read).
std::vector<std::string> layeringViolations(const fs::path& root)
{
    std::vector<std::string> found;
    for (const char* top : {"engine", "game", "app", "server", "tests", "bench", "tools", "fuzz"}) {
        if (!fs::is_directory(root / top)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file() || !isSourceFile(entry.path())) {
                continue;
            }
            const std::string rel = entry.path().lexically_relative(root).generic_string();
            std::vector<const IncludeRule*> rules;
            for (const IncludeRule& rule : includeRules()) {
                const bool inScope = startsWith(rel, rule.scope);
                const bool allowed = std::any_of(rule.allowed.begin(), rule.allowed.end(),
                                                 [&](std::string_view a) { return startsWith(rel, a); });
                if (inScope && !allowed) {
                    rules.push_back(&rule);
                }
            }
            if (rules.empty()) {
                continue;
            }
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string_view target = includeTarget(line);
                if (target.empty()) {
                    continue;
                }
                for (const IncludeRule* rule : rules) {
                    for (std::string_view bad : rule->forbidden) {
                        if (startsWith(target, bad)) {
                            found.push_back(rel + ":" + std::to_string(number) + ": " + std::string(rule->name) +
                                            ": " + line);
                        }
                    }
                }
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

class ScratchTree {
public:
    ScratchTree()
        : root(fs::temp_directory_path() /
               ("layering-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::remove_all(root);
    }
    ~ScratchTree() { fs::remove_all(root); }

    void write(const std::string& rel, const std::string& text) const
    {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    }

    const fs::path root;
};

TEST(Layering, SourceTreeKeepsTheDependencyRules)
{
    const std::vector<std::string> found = layeringViolations(VENDREL_SOURCE_DIR);
    std::string list;
    for (const std::string& v : found) {
        list += v + "\n";
    }
    EXPECT_TRUE(found.empty()) << list;
}

TEST(Layering, EachRuleCatchesItsBreakAndAllowsItsExceptions)
{
    const ScratchTree tree;
    tree.write("engine/core/A.cpp", "#include \"engine/core/Math.h\"\n#include \"game/state/GameplayState.h\"\n");
    tree.write("engine/systems/hud/B.h", "#pragma once\n  #  include \"game/i18n/I18n.h\"\n");
    tree.write("engine/rhi/vulkan/C.cpp", "#include \"engine/renderer/ForwardRenderer.h\"\n");
    tree.write("engine/renderer/D.cpp", "#include \"engine/rhi/Device.h\"\n#include <SDL2/SDL.h>\n");
    tree.write("game/net/E.cpp", "#include <boost/beast/websocket.hpp>\n");
    tree.write("app/F.cpp", "#include <X11/Xlib.h>\n");
    tree.write("tests/engine/core/T.cpp", "#include \"tests/game/hud/HudFrameFixture.h\"\n");
    tree.write("bench/engine/B.cpp", "#include \"game/hud/HudSystem.h\"\n");
    // Allowed: the Linux layer, the Xlib surface file, the game on the engine, comments and strings.
    tree.write("engine/platform/linux/SdlWindow.cpp", "#include <SDL.h>\n#include <X11/Xlib.h>\n");
    tree.write("engine/platform/linux/net/Ws.cpp", "#include <boost/beast/core.hpp>\n");
    tree.write("engine/rhi/vulkan/VulkanSurfaceXlib.cpp", "#include <X11/Xlib.h>\n");
    tree.write("game/hud/G.cpp",
               "#include \"engine/systems/hud/HudText.h\"\n#include \"game/state/GameplayState.h\"\n");
    tree.write("engine/core/H.cpp", "// #include \"game/x.h\" was here\nconst char* s = \"#include <SDL.h>\";\n");
    tree.write("engine/core/notes.txt", "#include \"game/x.h\"\n");

    const std::vector<std::string> expected{
        "app/F.cpp:1: platform library outside the Linux layer: #include <X11/Xlib.h>",
        "bench/engine/B.cpp:1: engine benchmarks include game: #include \"game/hud/HudSystem.h\"",
        "engine/core/A.cpp:2: engine includes game: #include \"game/state/GameplayState.h\"",
        "engine/renderer/D.cpp:2: platform library outside the Linux layer: #include <SDL2/SDL.h>",
        "engine/rhi/vulkan/C.cpp:1: rhi includes renderer: #include \"engine/renderer/ForwardRenderer.h\"",
        "engine/systems/hud/B.h:2: engine includes game:   #  include \"game/i18n/I18n.h\"",
        "game/net/E.cpp:1: platform library outside the Linux layer: #include <boost/beast/websocket.hpp>",
        "tests/engine/core/T.cpp:1: engine tests include game: #include \"tests/game/hud/HudFrameFixture.h\"",
    };
    EXPECT_EQ(layeringViolations(tree.root), expected);
}

} // namespace
