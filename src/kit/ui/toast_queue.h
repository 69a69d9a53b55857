#pragma once

// The toast queue: which toast is on screen and which one waits. A pure
// value: every operation takes "now" and returns the effects to carry out.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

enum class ToastPriority : int { normal = 0, important = 1 };

struct ToastTicket {
    std::int64_t generation = 0;
    ToastPriority priority = ToastPriority::normal;
    std::optional<QString> source;
    bool staysUntilHidden = false;
    bool hasAction = false;

    bool operator==(const ToastTicket&) const = default;

    // Seconds on screen; none for a toast that stays until something ends it.
    std::optional<double> displayTime() const {
        if (staysUntilHidden) return std::nullopt;
        double seconds = hasAction ? 6 : 3;
        if (priority == ToastPriority::important) seconds += 1;
        return seconds;
    }
};

// How long a toast may wait behind an important one and still be shown.
inline constexpr double kToastMaximumWait = 8.0;

template <class Item>
class ToastQueue {
public:
    struct Effect {
        enum class Kind { present, dismiss };
        Kind kind = Kind::dismiss;
        ToastTicket ticket; // present only
        Item item{};        // present only

        static Effect present(ToastTicket t, Item i) { return {Kind::present, std::move(t), std::move(i)}; }
        static Effect dismiss() { return {Kind::dismiss, {}, {}}; }
    };
    struct Current {
        ToastTicket ticket;
        Item item;
    };
    struct Waiting {
        ToastTicket ticket;
        Item item;
        QDateTime queuedAt;
    };

    const std::optional<Current>& current() const { return m_current; }
    const std::optional<Waiting>& waiting() const { return m_waiting; }
    std::int64_t generation() const { return m_generation; }

    std::vector<Effect> enqueue(Item item, ToastPriority priority, std::optional<QString> source,
                                bool staysUntilHidden, bool hasAction, const QDateTime& now) {
        ++m_generation;
        ToastTicket ticket{m_generation, priority, std::move(source), staysUntilHidden, hasAction};
        if (m_current && int(priority) < int(m_current->ticket.priority)) {
            m_waiting = Waiting{std::move(ticket), std::move(item), now};
            return {};
        }
        m_current = Current{ticket, item};
        return {Effect::present(std::move(ticket), std::move(item))};
    }

    std::vector<Effect> advance(const QDateTime& now) {
        m_current.reset();
        std::vector<Effect> effects{Effect::dismiss()};
        if (m_waiting) {
            Waiting w = std::move(*m_waiting);
            m_waiting.reset();
            double waited = w.queuedAt.msecsTo(now) / 1000.0;
            if (waited <= kToastMaximumWait) {
                m_current = Current{w.ticket, w.item};
                effects.push_back(Effect::present(std::move(w.ticket), std::move(w.item)));
            }
        }
        return effects;
    }

    // Takes a source's toasts back (every toast without a source): a waiting
    // one is dropped, a current one ends as by advance, so a waiting toast of
    // another source can take its place.
    std::vector<Effect> withdraw(const std::optional<QString>& source, const QDateTime& now) {
        if (m_waiting && (!source || m_waiting->ticket.source == source)) m_waiting.reset();
        if (!m_current) return {};
        if (source && m_current->ticket.source != source) return {};
        return advance(now);
    }
    std::vector<Effect> dismiss(const std::optional<QString>& source, const QDateTime& now) { return withdraw(source, now); }

private:
    std::optional<Current> m_current;
    std::optional<Waiting> m_waiting;
    std::int64_t m_generation = 0;
};

} // namespace vantrel
