#pragma once

// Start-up file loads of the HUD on short-lived worker tasks: every load of one step runs at the same
// time on a thread of its own while the calling thread waits, so image decoding, texture uploads and
// mesh parsing overlap.

#include <cstddef>
#include <future>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace vendrel::systems::hud {

// taskFor(names[i]) makes the load of one name: a parameterless callable that captures what it needs.
// Starts every task before waiting for the first, then hands each result to take(i, result) on the
// calling thread in name order. Nothing is caught or logged here: the loaders report their own
// failures through their results, and an exception of a task (or of starting one) leaves this call
// once every task already started has ended, so none outlives it.
template <typename TaskFor, typename Take>
void runStartupLoads(const std::vector<std::string>& names, TaskFor taskFor, Take take)
{
    using Task = std::invoke_result_t<TaskFor&, const std::string&>;
    using Result = std::invoke_result_t<Task&>;
    std::vector<std::future<Result>> tasks;
    tasks.reserve(names.size());
    for (const std::string& name : names) {
        tasks.push_back(std::async(std::launch::async, taskFor(name)));
    }
    for (size_t i = 0; i < tasks.size(); ++i) {
        take(i, tasks[i].get());
    }
}

} // namespace vendrel::systems::hud
