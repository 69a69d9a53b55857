#pragma once

#include <QStringList>
#include <functional>
#include <memory>

namespace vantrel {

// Tells, on the main thread, which entries of one folder were created,
// written, renamed or removed (the kernel's file events; a file's content
// changing counts). Events of one read arrive as one batch. Stops when
// destroyed.
class FolderEvents {
public:
    using Handler = std::function<void(const QStringList& names)>;

    FolderEvents();
    ~FolderEvents();
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    // False when the folder doesn't exist, isn't a folder or can't be
    // watched; a later call may succeed. Does nothing while running.
    bool start(const QString& folder, Handler handler);
    bool isRunning() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace vantrel
