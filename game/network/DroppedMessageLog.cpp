/*
 * Counts dropped messages per type in a table of slots. Each type gets a WARN line only when its
 * interval has passed since that type's last line.
 */
#include "game/network/DroppedMessageLog.h"

#include "engine/core/Logger.h"

#include <utility>

namespace vendrel::quoravel::network {

DroppedMessageLog::DroppedMessageLog(std::string component, Clock clock)
    : component(std::move(component)), clock(std::move(clock)) {}

bool DroppedMessageLog::drop(unsigned type, std::string_view reason) {
    // Types 0 to 255 and kShortMessage each have a slot; any type above 256 shares
    // kShortMessage's.
    Slot& slot = slots[type < slots.size() ? type : kShortMessage];
    // Counted before the check, so a logged count includes this drop: the very first drop logs 1.
    ++slot.count;
    const auto now = clock ? clock() : std::chrono::steady_clock::now();
    if (slot.logged && now - slot.lastLine < kDroppedMessageWarnInterval) {
        return false;
    }
    core::Logger::log(core::LogLevel::Warn, component + ": " + std::string(reason) + " (" +
                                                std::to_string(slot.count) + " dropped since the last line)");
    slot.logged = true;
    slot.lastLine = now;
    slot.count = 0;
    return true;
}

size_t DroppedMessageLog::pending(unsigned type) const {
    return slots[type < slots.size() ? type : kShortMessage].count;
}

} // namespace vendrel::quoravel::network
