#pragma once

#include <QString>
#include <cstdint>

namespace vantrel {

// The one-line status of a tool.
struct ToolStatus {
    enum class Kind : std::uint8_t {
        on = 0,        // switched on and working (or paused)
        off = 1,       // switched off
        ready = 2,     // the tool has no switch
        attention = 3, // the tool has at least one issue
    };

    Kind kind = Kind::ready;
    QString text;

    bool operator==(const ToolStatus&) const = default;
};

} // namespace vantrel
