#pragma once

#include "kit/base/work_gate.h"
#include "kit/services/files/serial_file_writer.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

class MainLoop;

// One typed note or to-do item.
struct QuickNote {
    QUuid id;
    QString text;
    std::optional<bool> isDone; // absent: a plain note; false: open to-do; true: done
    QDateTime date;

    bool operator==(const QuickNote&) const = default;

    // "- ", "[] " or "[ ] " in front makes an open to-do item; text that is
    // empty after trimming makes nothing.
    static std::optional<QuickNote> make(const QString& typed, const QDateTime& date);
};

void to_json(nlohmann::json& j, const QuickNote& note);
void from_json(const nlohmann::json& j, QuickNote& note);

// A short list of notes kept in one JSON file, newest first. Main thread
// only; changed() fires only when the list or the loaded state changes.
class QuickNotes : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaximumCount = 500;

    // Runs a job off the main thread.
    using Background = std::function<void(std::function<void()>)>;

    // Starts reading `path` at once. With no `background`, the read runs on a
    // thread of its own.
    QuickNotes(MainLoop& loop, QString path, Background background = {}, QObject* parent = nullptr);
    ~QuickNotes() override;

    // "Widgets/notes.json" inside the app's Application Support folder.
    static QString defaultPath(const QString& applicationSupport);

    const std::vector<QuickNote>& items() const { return m_items; }
    bool isLoaded() const { return m_isLoaded; }
    const QString& url() const { return m_path; }

    bool add(const QString& text);
    void edit(const QUuid& id, const QString& text);
    void remove(const QUuid& id);
    void toggle(const QUuid& id);
    void move(const QUuid& id, int by);
    void clearDone();
    int openCount() const;

    // Blocks until every queued write has reached the disk.
    void waitForWrites() const { m_writer.waitForIdle(); }

    // Reads a notes file. A bad entry is dropped on its own; a file that is
    // not a JSON array of notes reads as empty, and is renamed aside with
    // `now` in its name so the next save cannot overwrite what it held.
    static std::vector<QuickNote> readFile(const QString& path, const QDateTime& now);

Q_SIGNALS:
    void changed();

private:
    void finishLoading(std::vector<QuickNote> loaded);
    void setItems(std::vector<QuickNote> items);
    void save();

    MainLoop& m_loop;
    QString m_path;
    SerialFileWriter m_writer;
    std::vector<QuickNote> m_items;
    bool m_isLoaded = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // The read posts to the loop, which only outlives this store.
    WorkGate m_reading;
};

} // namespace vantrel
