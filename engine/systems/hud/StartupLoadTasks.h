#pragma once

// Start-up file loads of the HUD on short-lived worker tasks: every load of one step runs at the same
// time on a thread of its own while the calling thread waits, so image decoding, texture uploads and
// mesh parsing overlap.

#include "engine/core/Logger.h"

#include <cstddef>
#include <exception>
#include <future>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace vendrel::systems::hud {

// taskFor(names[i]) makes the load of one name: a parameterless callable that captures what it needs.
// Starts every task before waiting for the first, then hands each outcome to take(i, result) on the
// calling thread in name order; every task has ended on return. A thread that cannot be started runs
// its task on the calling thread when it is awaited (one WARN line); a task that throws gives nullopt
// (one ERROR line) and the others go on. Returns how many tasks threw.
template <typename TaskFor, typename Take>
size_t runStartupLoads(const char* component, const std::vector<std::string>& names, TaskFor taskFor, Take take)
{
    using Task = std::invoke_result_t<TaskFor&, const std::string&>;
    using Result = std::invoke_result_t<Task&>;
    std::vector<std::future<Result>> tasks;
    tasks.reserve(names.size());
    bool startFailed = false;
    for (const std::string& name : names) {
        Task task = taskFor(name);
        try {
            tasks.push_back(std::async(std::launch::async, task));
        } catch (const std::exception&) {
            // Out of threads: nothing is lost, the load just does not overlap the others.
            tasks.push_back(std::async(std::launch::deferred, std::move(task)));
            startFailed = true;
        }
    }
    if (startFailed) {
        core::Logger::log(core::LogLevel::Warn, std::string(component) +
                                                    ": could not start every load task; the rest load one by one");
    }
    size_t failed = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        std::optional<Result> result;
        try {
            result = tasks[i].get();
        } catch (const std::exception& e) {
            core::Logger::log(core::LogLevel::Error, std::string(component) + ": loading " + names[i] +
                                                         " failed on its worker task (" + e.what() + ")");
        } catch (...) {
            core::Logger::log(core::LogLevel::Error, std::string(component) + ": loading " + names[i] +
                                                         " failed on its worker task (unknown error)");
        }
        failed += result ? 0 : 1;
        take(i, std::move(result));
    }
    return failed;
}

} // namespace vendrel::systems::hud
