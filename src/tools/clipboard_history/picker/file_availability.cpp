#include "tools/clipboard_history/picker/file_availability.h"

#include "kit/base/main_loop.h"

#include <QThreadPool>

namespace vantrel {

FileAvailability::Runner FileAvailability::sharedRunner() {
    return [](std::function<void()> job) {
        // Created on first use; a handful of threads so slow disks don't hold up the rest.
        static QThreadPool* pool = [] {
            auto* p = new QThreadPool;
            p->setObjectName(QStringLiteral("clipboard.file-checks"));
            p->setMaxThreadCount(4);
            return p;
        }();
        pool->start(std::move(job));
    };
}

FileAvailability::FileAvailability(MainLoop& loop, Runner run, QObject* parent)
    : QObject(parent), resolve([](const ClipItem::FileReference& r) { return r.resolve(); }), m_loop(loop),
      m_run(run ? std::move(run) : sharedRunner()), m_self(std::make_shared<FileAvailability*>(this)) {}

FileAvailability::~FileAvailability() {
    *m_self = nullptr;
}

void FileAvailability::check(const std::vector<ClipItem>& clips) {
    for (const ClipItem& clip : clips) {
        if (clip.kind != ClipItem::Kind::files) continue;
        for (const ClipItem::FileReference& reference : clip.files)
            if (!m_states.contains(reference.path)) request(reference);
    }
}

void FileAvailability::request(const ClipItem::FileReference& reference) {
    const std::int64_t number = ++m_counter;
    const QString path = reference.path;
    m_requests.insert(path, number);
    // No entry already reads as checking, so nothing to redraw yet.
    m_states.insert(path, State::checking());
    // The job holds only a weak handle: a closed picker drops late results.
    std::weak_ptr<FileAvailability*> weak = m_self;
    MainLoop* loop = &m_loop;
    m_run([resolver = resolve, reference, path, number, weak, loop] {
        std::optional<QString> found = resolver(reference);
        loop->post([weak, path, number, found] {
            auto self = weak.lock();
            if (self && *self) (*self)->finish(path, number, found);
        });
    });
}

void FileAvailability::finish(const QString& path, std::int64_t number, const std::optional<QString>& found) {
    auto it = m_requests.find(path);
    if (it == m_requests.end() || it.value() != number) return;
    m_requests.erase(it);
    m_states.insert(path, found ? State::available(*found) : State::missing());
    Q_EMIT changed();
}

FileAvailability::State FileAvailability::state(const ClipItem::FileReference& reference) const {
    return m_states.value(reference.path, State::checking());
}

std::vector<QString> FileAvailability::availableURLs(const ClipItem& clip) const {
    std::vector<QString> urls;
    for (const ClipItem::FileReference& reference : clip.files) {
        const State s = state(reference);
        if (s.kind == State::Kind::available) urls.push_back(s.path);
    }
    return urls;
}

FileAvailability::Overall FileAvailability::overall(const ClipItem& clip) const {
    std::size_t missing = 0;
    for (const ClipItem::FileReference& reference : clip.files) {
        const State s = state(reference);
        if (s.kind == State::Kind::checking) return Overall::checking;
        if (s.kind == State::Kind::missing) ++missing;
    }
    if (missing == 0) return Overall::available;
    return missing == clip.files.size() ? Overall::allMissing : Overall::someMissing;
}

void FileAvailability::resolveAll(MainLoop& loop, std::vector<ClipItem::FileReference> references,
                                  std::function<void(std::vector<std::optional<QString>>)> done, Runner run) {
    if (!run) run = sharedRunner();
    MainLoop* target = &loop;
    run([references = std::move(references), done = std::move(done), target] {
        std::vector<std::optional<QString>> results;
        results.reserve(references.size());
        for (const ClipItem::FileReference& reference : references) results.push_back(reference.resolve());
        target->post([done, results = std::move(results)] { done(results); });
    });
}

} // namespace vantrel
