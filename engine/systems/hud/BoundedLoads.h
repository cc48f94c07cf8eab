#pragma once

// Start-up loads of the HUD on short-lived worker tasks, a bounded number at a time. A task that
// cannot be started, or whose work throws, counts as a failed load with one ERROR line; the other
// loads go on.

#include "engine/core/Logger.h"

#include <cstddef>
#include <exception>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace vendrel::systems::hud {

inline constexpr size_t kMaxConcurrentHudLoads = 8;

// Runs load(names[i]) for every name, at most maxConcurrent at once, and hands each outcome to
// take(i, result) on the calling thread in name order (nullopt for a failed task). Returns how many
// tasks failed.
template <typename Result, typename Load, typename Take>
size_t runBoundedLoads(const char* component, const std::vector<std::string>& names, size_t maxConcurrent, Load load,
                       Take take)
{
    const auto fail = [&](const std::string& name, const char* reason) {
        core::Logger::log(core::LogLevel::Error,
                          std::string(component) + ": loading " + name + " failed on its worker task (" + reason + ")");
    };
    size_t failed = 0;
    const size_t step = maxConcurrent == 0 ? 1 : maxConcurrent;
    std::vector<std::optional<std::future<Result>>> running;
    running.reserve(step);
    for (size_t first = 0; first < names.size(); first += step) {
        const size_t end = first + step < names.size() ? first + step : names.size();
        running.clear();
        for (size_t i = first; i < end; ++i) {
            try {
                running.emplace_back(std::async(std::launch::async, load, names[i]));
            } catch (const std::exception& e) {
                fail(names[i], e.what());
                running.emplace_back(std::nullopt);
            }
        }
        for (size_t i = first; i < end; ++i) {
            std::optional<std::future<Result>>& task = running[i - first];
            std::optional<Result> result;
            if (task) {
                try {
                    result = task->get();
                } catch (const std::exception& e) {
                    fail(names[i], e.what());
                } catch (...) {
                    fail(names[i], "unknown error");
                }
            }
            if (!result) {
                ++failed;
            }
            take(i, std::move(result));
        }
    }
    return failed;
}

} // namespace vendrel::systems::hud
