#include "automation/links/url_command.h"

#include "automation/links/link_text.h"

#include <QHash>

namespace vantrel {

std::optional<StripAction> URLCommand::stripAction() const {
    if (auto* a = std::get_if<StripAction>(&m_value)) return *a;
    return std::nullopt;
}

std::optional<QString> URLCommand::stripName() const {
    if (auto* name = std::get_if<QString>(&m_value)) return *name;
    return std::nullopt;
}

std::optional<bool> URLCommand::on() const {
    if (auto* on = std::get_if<bool>(&m_value)) return *on;
    return std::nullopt;
}

std::optional<StripAction> URLCommand::stripAction(const QString& group, const QString& second) {
    using A = StripAction;
    static const QHash<QString, A> table = [] {
        QHash<QString, A> t;
        auto add = [&t](const char* g, const char* s, A a) {
            t.insert(QLatin1String(g) + u'/' + QLatin1String(s), a);
        };
        add("focus", "left", A::focusLeft);
        add("focus", "right", A::focusRight);
        add("focus", "up", A::focusUp);
        add("focus", "down", A::focusDown);
        add("focus", "first", A::focusFirst);
        add("focus", "last", A::focusLast);
        const A numbered[] = {A::focus1, A::focus2, A::focus3, A::focus4, A::focus5,
                              A::focus6, A::focus7, A::focus8, A::focus9};
        for (int i = 0; i < 9; ++i) t.insert(QStringLiteral("focus/") + QString::number(i + 1), numbered[i]);
        add("move", "left", A::moveLeft);
        add("move", "right", A::moveRight);
        add("move", "up", A::moveUp);
        add("move", "down", A::moveDown);
        add("move", "first", A::moveFirst);
        add("move", "last", A::moveLast);
        add("move", "display", A::moveToNextDisplay);
        add("width", "next", A::cycleWidth);
        add("width", "wider", A::wider);
        add("width", "narrower", A::narrower);
        add("width", "full", A::fullWidth);
        add("width", "centre", A::centerColumn);
        add("width", "center", A::centerColumn);
        add("width", "25", A::width25);
        add("width", "33", A::width33);
        add("width", "50", A::width50);
        add("width", "66", A::width66);
        add("width", "75", A::width75);
        add("fill", "1", A::fillOne);
        add("fill", "2", A::fillTwo);
        add("fill", "3", A::fillThree);
        add("fill", "grid", A::grid);
        add("stack", "left", A::stackLeft);
        add("stack", "right", A::stackRight);
        add("stack", "out", A::popOut);
        add("stack", "tabs", A::toggleTabbed);
        add("stack", "pin", A::togglePin);
        add("stack", "float", A::toggleFloat);
        add("stack", "heights", A::equalizeHeights);
        add("overview", "", A::overview);
        add("search", "", A::search);
        add("pause", "", A::togglePause);
        return t;
    }();
    auto it = table.constFind(group + u'/' + second);
    if (it == table.cend()) return std::nullopt;
    return *it;
}

std::optional<URLCommand> URLCommand::parse(const QString& text) {
    const auto link = LinkText::parse(text);
    if (!link || link->scheme != QLatin1String("vantrel") || link->host != QLatin1String("windows"))
        return std::nullopt;
    QStringList segments;
    for (const QString& segment : link->segments) segments << decodeLinkSegment(segment);
    if (segments.isEmpty()) return std::nullopt;

    const QString first = segments.first().toLower();
    if (first == QLatin1String("on")) return URLCommand::setOn(true);
    if (first == QLatin1String("off")) return URLCommand::setOn(false);
    if (first == QLatin1String("strip") || first == QLatin1String("layout")) {
        if (segments.size() < 2) return std::nullopt;
        return URLCommand::applyStrip(segments[1]);
    }
    const QString second = segments.size() > 1 ? segments[1].toLower() : QString();
    if (auto action = stripAction(first, second)) return URLCommand::action(*action);
    return std::nullopt;
}

} // namespace vantrel
