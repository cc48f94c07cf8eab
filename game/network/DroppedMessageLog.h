#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vendrel::quoravel::network {

// Rate limit of the WARN lines about dropped messages on one connection: a misbehaving server can send
// thousands of bad messages a second, and one line each would flood the log. The first drop of a message
// type is logged at once; later drops of that type are counted and logged at most once per
// kDroppedMessageWarnInterval, with the number dropped since the previous line.
inline constexpr std::chrono::seconds kDroppedMessageWarnInterval{5};

class DroppedMessageLog {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `component` starts every line ("NetworkSystem"). The clock is steady_clock::now unless given.
    explicit DroppedMessageLog(std::string component, Clock clock = {});

    // One dropped message of that type (kShortMessage for one too short to have a type) and why.
    // Logs "<component>: <reason> (<n> dropped since the last line)" when its type's line is due.
    // Returns true when a line was logged.
    bool drop(unsigned type, std::string_view reason);

    // The key of messages shorter than a header.
    static constexpr unsigned kShortMessage = 256;

    // Drops of that type counted since its last line.
    size_t pending(unsigned type) const;

private:
    struct Slot {
        size_t count = 0;
        bool logged = false;
        std::chrono::steady_clock::time_point lastLine{};
    };
    std::string component;
    Clock clock;
    std::array<Slot, 257> slots{};
};

} // namespace vendrel::quoravel::network
