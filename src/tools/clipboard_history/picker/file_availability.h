#pragma once

// Whether the files of the file clips a picker shows can still be found,
// kept per stored path. Lookups run off the main thread; the picker only
// reads the recorded states, so no file-system call happens while drawing.

#include "tools/clipboard_history/engine/clip_records.h"

#include <QHash>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class MainLoop;

class FileAvailability final : public QObject {
    Q_OBJECT
public:
    struct State {
        enum class Kind { available, checking, missing };
        Kind kind = Kind::checking;
        QString path; // where the file was found, for `available`
        bool operator==(const State&) const = default;
        static State available(const QString& at) { return {Kind::available, at}; }
        static State checking() { return {}; }
        static State missing() { return {Kind::missing, {}}; }
    };
    enum class Overall { checking, available, someMissing, allMissing };

    using Resolver = std::function<std::optional<QString>(const ClipItem::FileReference&)>;
    // Runs one job on a worker thread; jobs may run in parallel.
    using Runner = std::function<void(std::function<void()>)>;

    // Results come back through `loop`; `run` defaults to the shared file-check pool.
    explicit FileAvailability(MainLoop& loop, Runner run = {}, QObject* parent = nullptr);
    ~FileAvailability() override;

    Resolver resolve;

    void check(const std::vector<ClipItem>& clips);
    void request(const ClipItem::FileReference& reference);
    void finish(const QString& path, std::int64_t number, const std::optional<QString>& found);

    State state(const ClipItem::FileReference& reference) const;
    std::vector<QString> availableURLs(const ClipItem& clip) const;
    Overall overall(const ClipItem& clip) const;
    const QHash<QString, State>& states() const { return m_states; }

    // Resolves every reference in order on the file-check pool and hands the
    // results to `done` on the main loop.
    static void resolveAll(MainLoop& loop, std::vector<ClipItem::FileReference> references,
                           std::function<void(std::vector<std::optional<QString>>)> done, Runner run = {});
    // The shared pool all file checks run on.
    static Runner sharedRunner();

Q_SIGNALS:
    void changed();

private:
    MainLoop& m_loop;
    Runner m_run;
    QHash<QString, State> m_states;
    QHash<QString, std::int64_t> m_requests;
    std::int64_t m_counter = 0;
    std::shared_ptr<FileAvailability*> m_self;
};

} // namespace vantrel
