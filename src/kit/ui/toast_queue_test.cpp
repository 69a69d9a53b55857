#include "kit/ui/toast_queue.h"

#include <gmock/gmock.h>

namespace vantrel {
namespace {

using Queue = ToastQueue<QString>;
constexpr auto N = ToastPriority::normal;
constexpr auto I = ToastPriority::important;

struct Step {
    enum Op { enqueue, advance, dismiss, withdraw } op;
    double at = 0;                       // seconds after the start
    QString item = {};                   // enqueue
    ToastPriority priority = N;          // enqueue
    std::optional<QString> source = {};  // enqueue: the toast's source; dismiss: the source asked for
    bool stays = false;
    std::vector<QString> effects = {};   // "present A#1", "dismiss"
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    QString current; // empty: none
    QString waiting; // empty: none
};

QString describe(const Queue::Effect& e) {
    if (e.kind == Queue::Effect::Kind::dismiss) return QStringLiteral("dismiss");
    return QStringLiteral("present %1#%2").arg(e.item).arg(e.ticket.generation);
}

Step enq(double at, QString item, ToastPriority p, std::vector<QString> effects, std::optional<QString> source = {},
         bool stays = false) {
    return {Step::enqueue, at, item, p, source, stays, std::move(effects)};
}
Step adv(double at, std::vector<QString> effects) { return {Step::advance, at, {}, N, {}, false, std::move(effects)}; }
Step dis(double at, std::optional<QString> source, std::vector<QString> effects) {
    return {Step::dismiss, at, {}, N, source, false, std::move(effects)};
}
Step wdr(double at, std::optional<QString> source, std::vector<QString> effects) {
    return {Step::withdraw, at, {}, N, source, false, std::move(effects)};
}

TEST(ToastQueue, StatesAndTransitions) {
    const Case cases[] = {
        {"idle enqueue shows at once", {enq(0, "A", N, {"present A#1"})}, "A", ""},
        {"equal priority replaces the showing toast",
         {enq(0, "A", N, {"present A#1"}), enq(1, "B", N, {"present B#2"})}, "B", ""},
        {"important replaces a showing normal toast",
         {enq(0, "A", N, {"present A#1"}), enq(1, "B", I, {"present B#2"})}, "B", ""},
        {"normal waits behind important",
         {enq(0, "A", I, {"present A#1"}), enq(1, "B", N, {})}, "A", "B"},
        {"important replaces important and the waiting toast keeps waiting",
         {enq(0, "A", I, {"present A#1"}), enq(1, "B", N, {}), enq(2, "C", I, {"present C#3"})}, "C", "B"},
        {"a new lower toast replaces the waiting one",
         {enq(0, "A", I, {"present A#1"}), enq(1, "B", N, {}), enq(2, "C", N, {})}, "A", "C"},
        {"advance without a waiting toast goes idle", {enq(0, "A", N, {"present A#1"}), adv(3, {"dismiss"})}, "", ""},
        {"a waiting toast within 8 s is shown with its own generation",
         {enq(0, "A", I, {"present A#1"}), enq(0, "B", N, {}), enq(1, "C", I, {"present C#3"}),
          adv(7, {"dismiss", "present B#2"})},
         "B", ""},
        {"exactly 8 s of waiting still shows",
         {enq(0, "A", I, {"present A#1"}), enq(0, "B", N, {}), adv(8, {"dismiss", "present B#2"})}, "B", ""},
        {"more than 8 s of waiting drops it",
         {enq(0, "A", I, {"present A#1"}, {}, true), enq(0, "B", N, {}), adv(8.5, {"dismiss"})}, "", ""},
        {"a replacing waiting toast restarts the allowance",
         {enq(0, "A", I, {"present A#1"}, {}, true), enq(0, "B", N, {}), enq(5, "C", N, {}),
          adv(12, {"dismiss", "present C#3"})},
         "C", ""},
        {"dismiss with a source matching neither toast changes nothing",
         {enq(0, "A", I, {"present A#1"}, "audio"), enq(0, "B", N, {}, "display"), dis(1, "snippets", {})}, "A", "B"},
        {"dismiss with the waiting toast's source drops only it",
         {enq(0, "A", I, {"present A#1"}, "audio"), enq(0, "B", N, {}, "display"), dis(1, "display", {})}, "A", ""},
        {"dismiss without a source clears both",
         {enq(0, "A", I, {"present A#1"}, "audio"), enq(0, "B", N, {}, "display"), dis(1, std::nullopt, {"dismiss"})},
         "", ""},
        {"dismiss of the current toast's source shows a waiting toast of another source",
         {enq(0, "A", I, {"present A#1"}, "audio"), enq(0, "B", N, {}, "display"),
          dis(1, "audio", {"dismiss", "present B#2"})},
         "B", ""},
        {"dismiss of a source when the current toast has none changes nothing",
         {enq(0, "A", N, {"present A#1"}), dis(1, "audio", {})}, "A", ""},
        {"dismiss when idle does nothing", {dis(0, std::nullopt, {})}, "", ""},
        {"withdrawing a waiting toast's source leaves another source's current toast",
         {enq(0, "A", I, {"present A#1"}, "display"), enq(1, "B", N, {}, "audioControl"), wdr(2, "audioControl", {})},
         "A", ""},
        {"withdrawing the current toast shows another source's toast that waited 5 s",
         {enq(0, "A", I, {"present A#1"}, "audioControl", true), enq(0, "B", N, {}, "display"),
          wdr(5, "audioControl", {"dismiss", "present B#2"})},
         "B", ""},
        {"withdrawing the current toast drops another source's toast that waited 9 s",
         {enq(0, "A", I, {"present A#1"}, "audioControl", true), enq(0, "B", N, {}, "display"),
          wdr(9, "audioControl", {"dismiss"})},
         "", ""},
        {"withdrawing with no toast at all does nothing", {wdr(0, "audioControl", {})}, "", ""},
    };

    const QDateTime start(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Queue queue;
        for (const auto& s : c.steps) {
            QDateTime now = start.addMSecs(qint64(s.at * 1000));
            std::vector<Queue::Effect> effects;
            switch (s.op) {
            case Step::enqueue: effects = queue.enqueue(s.item, s.priority, s.source, s.stays, false, now); break;
            case Step::advance: effects = queue.advance(now); break;
            case Step::dismiss: effects = queue.dismiss(s.source, now); break;
            case Step::withdraw: effects = queue.withdraw(s.source, now); break;
            }
            std::vector<QString> got;
            for (const auto& e : effects) got.push_back(describe(e));
            EXPECT_EQ(got, s.effects);
        }
        EXPECT_EQ(queue.current() ? queue.current()->item : QString(), c.current);
        EXPECT_EQ(queue.waiting() ? queue.waiting()->item : QString(), c.waiting);
    }
}

TEST(ToastQueue, DisplayTimeFollowsPriorityActionAndStaying) {
    struct Row {
        ToastPriority priority;
        bool hasAction;
        bool stays;
        std::optional<double> seconds;
    };
    const Row rows[] = {
        {N, false, false, 3}, {N, true, false, 6}, {I, false, false, 4},
        {I, true, false, 7},  {N, false, true, std::nullopt}, {I, true, true, std::nullopt},
    };
    for (const auto& r : rows) {
        ToastTicket t{1, r.priority, std::nullopt, r.stays, r.hasAction};
        EXPECT_EQ(t.displayTime(), r.seconds);
    }
}

TEST(ToastQueue, TicketCarriesWhatWasEnqueuedAndGenerationsCountEveryToast) {
    Queue queue;
    QDateTime now = QDateTime::currentDateTimeUtc();
    auto first = queue.enqueue("A", I, QStringLiteral("audio"), false, true, now);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].ticket, (ToastTicket{1, I, QStringLiteral("audio"), false, true}));
    queue.enqueue("B", N, std::nullopt, false, false, now);
    queue.enqueue("C", N, std::nullopt, false, false, now);
    EXPECT_EQ(queue.generation(), 3);
    EXPECT_EQ(queue.waiting()->ticket.generation, 3);
}

} // namespace
} // namespace vantrel
