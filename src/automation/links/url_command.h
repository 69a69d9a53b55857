#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace vantrel {

// What a window link asks the scrolling windows engine to do.
enum class StripAction : std::uint8_t {
    focusLeft, focusRight, focusUp, focusDown, focusFirst, focusLast,
    focus1, focus2, focus3, focus4, focus5, focus6, focus7, focus8, focus9,
    moveLeft, moveRight, moveUp, moveDown, moveFirst, moveLast, moveToNextDisplay,
    cycleWidth, wider, narrower, fullWidth, centerColumn, width25, width33, width50, width66, width75,
    fillOne, fillTwo, fillThree, grid,
    stackLeft, stackRight, popOut, toggleTabbed, togglePin, toggleFloat, equalizeHeights,
    overview, search, togglePause,
};

// A parsed window link, vantrel://windows/<command>/<argument>.
class URLCommand {
public:
    enum class Kind : std::uint8_t { action, applyStrip, setOn };

    static URLCommand action(StripAction action) { return URLCommand(action); }
    static URLCommand applyStrip(QString name) { return URLCommand(std::move(name)); }
    static URLCommand setOn(bool on) { return URLCommand(on); }

    Kind kind() const { return Kind(m_value.index()); }
    std::optional<StripAction> stripAction() const;
    std::optional<QString> stripName() const;
    std::optional<bool> on() const;

    // None unless the scheme is exactly "vantrel" and the host exactly "windows".
    static std::optional<URLCommand> parse(const QString& link);
    // The table of group words and second words; none for a pair not in it.
    static std::optional<StripAction> stripAction(const QString& group, const QString& second);

    bool operator==(const URLCommand&) const = default;

private:
    explicit URLCommand(StripAction a) : m_value(a) {}
    explicit URLCommand(QString name) : m_value(std::move(name)) {}
    explicit URLCommand(bool on) : m_value(on) {}
    std::variant<StripAction, QString, bool> m_value;
};

} // namespace vantrel
