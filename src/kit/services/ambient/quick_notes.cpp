#include "kit/services/ambient/quick_notes.h"

#include "kit/base/checked_file.h"

#include "kit/base/json.h"
#include "kit/base/main_loop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <thread>

namespace vantrel {

namespace {

bool isHorizontalSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimHorizontal(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text[start])) ++start;
    while (end > start && isHorizontalSpace(text[end - 1])) --end;
    return text.mid(start, end - start);
}

// "notes.json" -> "notes (unreadable 2026-12-17 09.00.00).json", beside it.
QString asideName(const QString& path, const QDateTime& now) {
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(" (unreadable ") +
                               now.toUTC().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")) + QStringLiteral(").") +
                               info.suffix());
}

} // namespace

std::optional<QuickNote> QuickNote::make(const QString& typed, const QDateTime& date) {
    const QString trimmed = typed.trimmed();
    QuickNote note;
    bool matchedPrefix = false;
    for (const char* prefix : {"- ", "[] ", "[ ] "}) {
        if (!trimmed.startsWith(QLatin1String(prefix))) continue;
        matchedPrefix = true;
        note.text = trimHorizontal(trimmed.mid(qsizetype(qstrlen(prefix))));
        note.isDone = false;
        break;
    }
    if (!matchedPrefix) note.text = trimmed;
    if (note.text.isEmpty()) return std::nullopt;
    note.id = QUuid::createUuid();
    note.date = date;
    return note;
}

void to_json(nlohmann::json& j, const QuickNote& note) {
    j = nlohmann::json::object();
    j["id"] = note.id;
    j["text"] = note.text;
    json::writeOptional(j, "isDone", note.isDone);
    j["date"] = note.date;
}

void from_json(const nlohmann::json& j, QuickNote& note) {
    note.id = j.at("id").get<QUuid>();
    note.text = j.at("text").get<QString>();
    note.date = j.at("date").get<QDateTime>();
    note.isDone.reset();
    if (auto it = j.find("isDone"); it != j.end() && !it->is_null()) note.isDone = it->get<bool>();
}

QuickNotes::QuickNotes(MainLoop& loop, QString path, Background background, QObject* parent)
    : QObject(parent), m_loop(loop), m_path(std::move(path)) {
    if (!background) {
        background = [](std::function<void()> job) { std::thread(std::move(job)).detach(); };
    }
    std::weak_ptr<int> alive = m_alive;
    MainLoop* mainLoop = &m_loop;
    const QDateTime now = m_loop.clock().now();
    background(m_reading.guard([alive, mainLoop, path = m_path, now, this] {
        auto loaded = readFile(path, now);
        mainLoop->post([alive, this, loaded = std::move(loaded)]() mutable {
            if (alive.expired()) return;
            finishLoading(std::move(loaded));
        });
    }));
}

QuickNotes::~QuickNotes() { m_reading.close(); }

QString QuickNotes::defaultPath(const QString& applicationSupport) {
    return QDir(applicationSupport).filePath(QStringLiteral("Widgets/notes.json"));
}

std::vector<QuickNote> QuickNotes::readFile(const QString& path, const QDateTime& now) {
    constexpr qint64 kNotesFileLimit = 16 * 1024 * 1024;
    const auto read = readOutsideFile(path, kNotesFileLimit);
    if (!read && read.error().problem == OutsideFileProblem::missing) return {};
    const auto parsed = read ? json::parse(read.value()) : std::nullopt;
    if (!parsed || !parsed->is_array()) {
        QFile::rename(path, asideName(path, now));
        return {};
    }
    auto notes = json::lenientList<QuickNote>(*parsed);
    // Entries that could not be read would vanish with the next save: keep a copy.
    if (notes.size() != parsed->size()) QFile::copy(path, asideName(path, now));
    return notes;
}

void QuickNotes::finishLoading(std::vector<QuickNote> loaded) {
    const bool addedWhileLoading = !m_items.empty();
    std::vector<QuickNote> merged = m_items;
    for (QuickNote& note : loaded) {
        const bool known = std::any_of(m_items.begin(), m_items.end(), [&](const QuickNote& n) { return n.id == note.id; });
        if (!known) merged.push_back(std::move(note));
    }
    m_isLoaded = true;
    m_items = std::move(merged);
    Q_EMIT changed();
    if (addedWhileLoading) save();
}

void QuickNotes::setItems(std::vector<QuickNote> items) {
    if (items == m_items) return;
    m_items = std::move(items);
    Q_EMIT changed();
    save();
}

void QuickNotes::save() {
    if (!m_isLoaded) return;
    m_writer.write(nlohmann::json(m_items), m_path);
}

bool QuickNotes::add(const QString& text) {
    auto note = QuickNote::make(text, m_loop.clock().now());
    if (!note) return false;
    std::vector<QuickNote> items = m_items;
    items.insert(items.begin(), std::move(*note));
    if (items.size() > std::size_t(kMaximumCount)) items.resize(kMaximumCount);
    setItems(std::move(items));
    return true;
}

void QuickNotes::edit(const QUuid& id, const QString& text) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const QuickNote& n) { return n.id == id; });
    if (it == m_items.end()) return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        remove(id);
        return;
    }
    if (trimmed == it->text) return;
    std::vector<QuickNote> items = m_items;
    items[std::size_t(it - m_items.begin())].text = trimmed;
    setItems(std::move(items));
}

void QuickNotes::remove(const QUuid& id) {
    std::vector<QuickNote> items = m_items;
    items.erase(std::remove_if(items.begin(), items.end(), [&](const QuickNote& n) { return n.id == id; }), items.end());
    setItems(std::move(items));
}

void QuickNotes::toggle(const QUuid& id) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const QuickNote& n) { return n.id == id; });
    if (it == m_items.end()) return;
    std::vector<QuickNote> items = m_items;
    auto& note = items[std::size_t(it - m_items.begin())];
    note.isDone = note.isDone == false; // open -> done; done or plain -> open
    setItems(std::move(items));
}

void QuickNotes::move(const QUuid& id, int by) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const QuickNote& n) { return n.id == id; });
    if (it == m_items.end()) return;
    const qint64 from = it - m_items.begin();
    const qint64 to = from + by;
    if (to < 0 || to >= qint64(m_items.size())) return;
    std::vector<QuickNote> items = m_items;
    std::swap(items[std::size_t(from)], items[std::size_t(to)]);
    setItems(std::move(items));
}

void QuickNotes::clearDone() {
    std::vector<QuickNote> items = m_items;
    items.erase(std::remove_if(items.begin(), items.end(), [](const QuickNote& n) { return n.isDone == true; }),
                items.end());
    setItems(std::move(items));
}

int QuickNotes::openCount() const {
    return int(std::count_if(m_items.begin(), m_items.end(), [](const QuickNote& n) { return n.isDone == false; }));
}

} // namespace vantrel
