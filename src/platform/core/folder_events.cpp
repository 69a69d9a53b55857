#include "platform/core/folder_events.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <sys/inotify.h>
#include <unistd.h>

namespace vantrel {

struct FolderEvents::State {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    Handler handler;

    ~State() {
        notifier.reset();
        if (fd >= 0) ::close(fd);
    }

    void read() {
        QStringList names;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) {
                    const QString name = QFile::decodeName(QByteArray(event->name));
                    if (!names.contains(name)) names << name;
                }
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        if (!names.isEmpty() && handler) handler(names);
    }
};

FolderEvents::FolderEvents() = default;
FolderEvents::~FolderEvents() = default;

bool FolderEvents::isRunning() const { return m_state != nullptr; }

bool FolderEvents::start(const QString& folder, Handler handler) {
    if (m_state) return true;
    if (!QFileInfo(folder).isDir()) return false;
    auto state = std::make_unique<State>();
    state->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state->fd < 0) return false;
    constexpr uint32_t mask = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE;
    if (::inotify_add_watch(state->fd, QFile::encodeName(folder).constData(), mask) < 0) return false;
    state->handler = std::move(handler);
    state->notifier = std::make_unique<QSocketNotifier>(state->fd, QSocketNotifier::Read);
    State* raw = state.get();
    QObject::connect(state->notifier.get(), &QSocketNotifier::activated, state->notifier.get(), [raw] { raw->read(); });
    m_state = std::move(state);
    return true;
}

} // namespace vantrel
