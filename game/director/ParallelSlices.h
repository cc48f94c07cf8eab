#pragma once

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

// Splitting a per-byte pass over a frame into contiguous slices run side by side. The slices never
// overlap, so a callable that touches only [begin, end) needs no lock.
namespace vendrel::quoravel::director {

inline constexpr unsigned kMaxSliceWorkers = 8;

namespace detail {

// fn(begin, end) over [0, n) in at most `workers` slices of ceil(n / workers) items: the first slice
// runs on the calling thread, every other one on a thread of its own; all are joined, in the order
// they were started, before the call returns. A thread that cannot be started has its slice run on the
// calling thread instead.
template <typename Fn>
void forEachSlice(uint64_t n, unsigned workers, Fn&& fn)
{
    if (n == 0) {
        return;
    }
    const uint64_t w = std::clamp<unsigned>(workers, 1, kMaxSliceWorkers);
    const uint64_t chunk = (n + w - 1) / w;
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(w - 1));
    std::vector<uint64_t> notStarted;
    for (uint64_t s = chunk; s < n; s += chunk) {
        const uint64_t end = std::min(s + chunk, n);
        try {
            threads.emplace_back([&fn, s, end] { fn(s, end); });
        } catch (const std::system_error&) {
            notStarted.push_back(s);
        }
    }
    fn(uint64_t{0}, std::min(chunk, n));
    for (const uint64_t s : notStarted) {
        fn(s, std::min(s + chunk, n));
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

} // namespace detail

// The hardware's thread count (1 when it reports none), at most kMaxSliceWorkers.
inline unsigned sliceWorkerCount()
{
    const unsigned reported = std::thread::hardware_concurrency();
    return std::clamp<unsigned>(reported == 0 ? 1u : reported, 1u, kMaxSliceWorkers);
}

template <typename Fn>
void forEachSliceInParallel(uint64_t n, Fn&& fn)
{
    detail::forEachSlice(n, sliceWorkerCount(), fn);
}

} // namespace vendrel::quoravel::director
