#pragma once

// Pasting a delivered clip into the app the user was in: remembered when the
// picker opens, checked again 0.12 s after the write, then ⌘V to that app.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

class MainLoop;
class Pasteboard;

// What a paste needs of the machine.
class PasteKeys {
public:
    virtual ~PasteKeys() = default;
    // The app may post keyboard events to other apps.
    virtual bool canPostEvents() const = 0;
    virtual std::optional<std::int32_t> frontmostPid() const = 0;
    virtual std::int32_t ownPid() const = 0;
    // The focused window of an app, when it can be read; an opaque identity.
    virtual std::optional<std::uint64_t> focusedWindow(std::int32_t pid) const = 0;
    virtual bool isRunning(std::int32_t pid) const = 0;
    virtual std::optional<QString> appName(std::int32_t pid) const = 0;
    virtual void postCommandV(std::int32_t pid) = 0;
};

struct PasteTarget {
    std::int32_t pid = 0;
    std::optional<QString> name;
    std::optional<std::uint64_t> window;

    struct Outcome {
        enum class Kind : std::uint8_t { pasted, superseded, message };
        Kind kind = Kind::pasted;
        QString message;
    };

    static constexpr double kDelay = 0.12;

    // None when no app is in front or this app is.
    static std::optional<PasteTarget> capture(const PasteKeys& keys);

    // `isCurrent` answers whether the delivery is still the newest one.
    void paste(MainLoop& loop, PasteKeys& keys, Pasteboard& pasteboard, std::int64_t changeCount,
               std::function<bool()> isCurrent, std::function<void(const Outcome&)> done) const;
};

} // namespace vantrel
