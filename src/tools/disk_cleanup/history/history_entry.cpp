#include "tools/disk_cleanup/history/history_entry.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

using Json = nlohmann::json;

const char* const kKinds[] = {"cleanup", "uninstall", "duplicateRemoval", "shrink", "packageRemoval"};
const char* const kStates[] = {"inTrash", "undone", "emptied", "kept"};
const char* const kSources[] = {"home", "explore", "duplicates", "apps", "backgroundItems", "packages", "shrink", "health", "history"};

// Any element that doesn't read throws this; the element is dropped whole.
struct Unreadable {};

template <std::size_t N>
int indexOf(const char* const (&names)[N], const std::string& value) {
    for (std::size_t i = 0; i < N; ++i)
        if (value == names[i]) return int(i);
    throw Unreadable{};
}

const Json& required(const Json& j, const char* key) {
    if (!j.is_object()) throw Unreadable{};
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) throw Unreadable{};
    return *it;
}

const Json* optional(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it == j.end() || it->is_null() ? nullptr : &*it;
}

QString text(const Json& j) {
    if (!j.is_string()) throw Unreadable{};
    return QString::fromStdString(j.get<std::string>());
}

std::int64_t integer(const Json& j) {
    if (!j.is_number_integer()) throw Unreadable{};
    if (j.is_number_unsigned() && j.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) throw Unreadable{};
    return j.get<std::int64_t>();
}

const Json& array(const Json& j) {
    if (!j.is_array()) throw Unreadable{};
    return j;
}

QUrl url(const Json& j) {
    const QUrl u(text(j), QUrl::StrictMode);
    if (!u.isValid() || !u.isLocalFile()) throw Unreadable{};
    return u;
}

QUuid uuid(const Json& j) {
    const QString t = text(j);
    if (t.size() != 36) throw Unreadable{};
    const QUuid id = QUuid::fromString(t);
    if (id.isNull()) throw Unreadable{};
    return id;
}

std::string uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }

// Internet date-time in whole seconds; a fraction does not read.
QDateTime date(const Json& j) {
    static const QRegularExpression form(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)"));
    const QString t = text(j);
    if (!form.match(t).hasMatch()) throw Unreadable{};
    const QDateTime d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid()) throw Unreadable{};
    return d.toUTC();
}

std::string dateText(const QDateTime& d) {
    return d.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")).toStdString();
}

FileIdentity identity(const Json& j) {
    try {
        return j.get<FileIdentity>();
    } catch (...) {
        throw Unreadable{};
    }
}

Json encode(const TrashedItem& item) {
    Json j = {{"originalURL", item.originalURL.toString(QUrl::FullyEncoded).toStdString()},
              {"trashedURL", item.trashedURL.toString(QUrl::FullyEncoded).toStdString()},
              {"bytes", item.bytes},
              {"source", item.source.toStdString()},
              {"group", item.group.toStdString()}};
    if (item.identity) j["identity"] = *item.identity;
    return j;
}

TrashedItem decodeItem(const Json& j) {
    TrashedItem item;
    item.originalURL = url(required(j, "originalURL"));
    item.trashedURL = url(required(j, "trashedURL"));
    item.bytes = integer(required(j, "bytes"));
    item.source = text(required(j, "source"));
    indexOf(kSources, item.source.toStdString());
    item.group = text(required(j, "group"));
    if (const Json* i = optional(j, "identity")) item.identity = identity(*i);
    return item;
}

Json encode(const HistoryEntry& e) {
    Json items = Json::array();
    for (const TrashedItem& item : e.items) items.push_back(encode(item));
    Json j = {{"id", uuidText(e.id)},
              {"date", dateText(e.date)},
              {"kind", kKinds[int(e.kind)]},
              {"bytes", e.bytes},
              {"items", std::move(items)},
              {"state", kStates[int(e.state)]}};
    if (e.freedBytes) j["freedBytes"] = *e.freedBytes;
    if (e.summary) {
        Json summary = Json::array();
        for (const auto& g : *e.summary) summary.push_back({{"name", g.name.toStdString()}, {"bytes", g.bytes}});
        j["summary"] = std::move(summary);
    }
    if (e.appNames) {
        Json names = Json::array();
        for (const QString& name : *e.appNames) names.push_back(name.toStdString());
        j["appNames"] = std::move(names);
    }
    if (e.shrunk) {
        Json shrunk = Json::array();
        for (const auto& f : *e.shrunk) {
            Json one = {{"original", f.original.toString(QUrl::FullyEncoded).toStdString()},
                        {"output", f.output.toString(QUrl::FullyEncoded).toStdString()},
                        {"beforeBytes", f.beforeBytes},
                        {"afterBytes", f.afterBytes}};
            if (f.outputIdentity) one["outputIdentity"] = *f.outputIdentity;
            shrunk.push_back(std::move(one));
        }
        j["shrunk"] = std::move(shrunk);
    }
    if (e.cleanupIDs) {
        Json ids = Json::array();
        for (const QUuid& id : *e.cleanupIDs) ids.push_back(uuidText(id));
        j["cleanupIDs"] = std::move(ids);
    }
    if (e.copyBytes) j["copyBytes"] = *e.copyBytes;
    if (e.reinstall) j["reinstall"] = e.reinstall->toStdString();
    return j;
}

HistoryEntry decodeEntry(const Json& j) {
    HistoryEntry e;
    e.id = uuid(required(j, "id"));
    e.date = date(required(j, "date"));
    e.kind = HistoryEntry::Kind(indexOf(kKinds, text(required(j, "kind")).toStdString()));
    e.bytes = integer(required(j, "bytes"));
    for (const Json& each : array(required(j, "items"))) e.items.push_back(decodeItem(each));
    e.state = HistoryEntry::State(indexOf(kStates, text(required(j, "state")).toStdString()));
    if (const Json* v = optional(j, "freedBytes")) e.freedBytes = integer(*v);
    if (const Json* v = optional(j, "summary")) {
        std::vector<HistoryEntry::GroupTotal> summary;
        for (const Json& g : array(*v)) summary.push_back({text(required(g, "name")), integer(required(g, "bytes"))});
        e.summary = std::move(summary);
    }
    if (const Json* v = optional(j, "appNames")) {
        QStringList names;
        for (const Json& n : array(*v)) names.push_back(text(n));
        e.appNames = std::move(names);
    }
    if (const Json* v = optional(j, "shrunk")) {
        std::vector<HistoryEntry::ShrunkFile> shrunk;
        for (const Json& f : array(*v)) {
            HistoryEntry::ShrunkFile file{url(required(f, "original")), url(required(f, "output")), integer(required(f, "beforeBytes")),
                                          integer(required(f, "afterBytes")), std::nullopt};
            if (const Json* i = optional(f, "outputIdentity")) file.outputIdentity = identity(*i);
            shrunk.push_back(std::move(file));
        }
        e.shrunk = std::move(shrunk);
    }
    if (const Json* v = optional(j, "cleanupIDs")) {
        std::vector<QUuid> ids;
        for (const Json& id : array(*v)) ids.push_back(uuid(id));
        e.cleanupIDs = std::move(ids);
    }
    if (const Json* v = optional(j, "copyBytes")) e.copyBytes = integer(*v);
    if (const Json* v = optional(j, "reinstall")) e.reinstall = text(*v);
    return e;
}

std::int64_t savedBytes(const std::vector<HistoryEntry::ShrunkFile>& shrunk) {
    std::int64_t sum = 0;
    for (const auto& f : shrunk)
        if (f.beforeBytes - f.afterBytes > 0) sum += f.beforeBytes - f.afterBytes;
    return sum;
}

} // namespace

const char* kindName(HistoryEntry::Kind kind) { return kKinds[int(kind)]; }

std::vector<HistoryEntry::GroupTotal> HistoryEntry::groupTotals(const std::vector<TrashedItem>& items) {
    std::vector<GroupTotal> groups;
    for (const TrashedItem& item : items) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const GroupTotal& g) { return g.name == item.group; });
        if (it == groups.end())
            groups.push_back({item.group, item.bytes});
        else
            it->bytes += item.bytes;
    }
    std::stable_sort(groups.begin(), groups.end(), [](const GroupTotal& a, const GroupTotal& b) { return a.bytes > b.bytes; });
    return groups;
}

HistoryEntry HistoryEntry::fromMoved(const std::vector<TrashedItem>& moved, const QDateTime& now) {
    HistoryEntry e;
    e.id = QUuid::createUuid();
    e.date = now;
    QSet<QString> sources;
    QStringList apps;
    for (const TrashedItem& item : moved) {
        e.bytes += item.bytes;
        sources.insert(item.source);
        const QString name = item.originalURL.fileName();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0 && name.mid(dot + 1).toLower() == QLatin1String("app")) apps.push_back(name.left(dot));
    }
    if (!apps.isEmpty()) e.appNames = apps;
    const bool onlyApps = sources == QSet<QString>{QStringLiteral("apps")};
    const bool onlyDuplicates = sources == QSet<QString>{QStringLiteral("duplicates")};
    e.kind = !apps.isEmpty() && onlyApps ? Kind::uninstall : onlyDuplicates ? Kind::duplicateRemoval : Kind::cleanup;
    e.summary = groupTotals(moved);
    e.items = moved;
    e.state = State::inTrash;
    return e;
}

HistoryEntry HistoryEntry::fromShrunk(std::vector<ShrunkFile> shrunk, std::vector<TrashedItem> items, const QDateTime& now) {
    HistoryEntry e;
    e.id = QUuid::createUuid();
    e.date = now;
    e.kind = Kind::shrink;
    e.bytes = savedBytes(shrunk);
    e.state = items.empty() ? State::kept : State::inTrash;
    e.shrunk = std::move(shrunk);
    e.items = std::move(items);
    return e;
}

void HistoryEntry::add(const std::vector<ShrunkFile>& moreShrunk, const std::vector<TrashedItem>& moreItems) {
    if (!shrunk) shrunk.emplace();
    shrunk->insert(shrunk->end(), moreShrunk.begin(), moreShrunk.end());
    items.insert(items.end(), moreItems.begin(), moreItems.end());
    bytes = savedBytes(*shrunk);
    if (state == State::kept && !items.empty()) state = State::inTrash;
}

std::vector<HistoryEntry::GroupTotal> HistoryEntry::groups() const { return summary ? *summary : groupTotals(items); }

std::vector<std::pair<QUrl, std::optional<FileIdentity>>> HistoryEntry::copies(const std::vector<TrashedItem>& among) const {
    std::vector<std::pair<QUrl, std::optional<FileIdentity>>> result;
    if (!shrunk) return result;
    QSet<QUrl> originals;
    for (const TrashedItem& item : among) originals.insert(item.originalURL);
    for (const ShrunkFile& f : *shrunk)
        if (originals.contains(f.original) || originals.contains(f.output)) result.emplace_back(f.output, f.outputIdentity);
    return result;
}

QByteArray encodeHistory(const std::vector<HistoryEntry>& entries) {
    Json array = Json::array();
    for (const HistoryEntry& e : entries) array.push_back(encode(e));
    try {
        return QByteArray::fromStdString(array.dump());
    } catch (const Json::exception&) {
        return {};
    }
}

namespace {

// Reads the top-level array one element at a time: each element's tree is
// built, decoded and dropped before the next, so a long history never exists
// as one tree (which took ten times the file's size and most of the time).
class ElementReader {
public:
    using Dom = nlohmann::detail::json_sax_dom_parser<Json>;

    DecodedHistory result;
    bool unreadable = false; // not JSON, or not an array

    bool null() { return scalar([](Dom& d) { return d.null(); }); }
    bool boolean(bool v) { return scalar([v](Dom& d) { return d.boolean(v); }); }
    bool number_integer(Json::number_integer_t v) { return scalar([v](Dom& d) { return d.number_integer(v); }); }
    bool number_unsigned(Json::number_unsigned_t v) { return scalar([v](Dom& d) { return d.number_unsigned(v); }); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) {
        return scalar([v, &s](Dom& d) { return d.number_float(v, s); });
    }
    bool string(Json::string_t& v) { return scalar([&v](Dom& d) { return d.string(v); }); }
    bool binary(Json::binary_t& v) { return scalar([&v](Dom& d) { return d.binary(v); }); }
    bool key(Json::string_t& v) { return m_dom && m_dom->key(v); }
    bool start_object(std::size_t n) {
        if (!enter()) return false;
        return m_dom->start_object(n);
    }
    bool end_object() { return leave([](Dom& d) { return d.end_object(); }); }
    bool start_array(std::size_t n) {
        if (m_depth == 0) {
            m_depth = 1;
            return true;
        }
        if (!enter()) return false;
        return m_dom->start_array(n);
    }
    bool end_array() {
        if (m_depth == 1) {
            m_depth = 0;
            return true;
        }
        return leave([](Dom& d) { return d.end_array(); });
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        unreadable = true;
        return false;
    }

private:
    void begin() {
        m_element = Json();
        m_dom.emplace(m_element, false);
    }
    void finish() {
        m_dom.reset();
        ++result.elements;
        try {
            result.entries.push_back(decodeEntry(m_element));
        } catch (const Unreadable&) {
        } catch (const Json::exception&) {
        }
        m_element = Json();
    }
    template <typename F>
    bool scalar(F event) {
        if (m_depth == 0) {
            unreadable = true;
            return false;
        }
        if (m_depth > 1) return event(*m_dom);
        begin();
        const bool ok = event(*m_dom);
        finish();
        return ok;
    }
    bool enter() {
        if (m_depth == 0) {
            unreadable = true;
            return false;
        }
        if (m_depth == 1) begin();
        ++m_depth;
        return true;
    }
    template <typename F>
    bool leave(F event) {
        const bool ok = event(*m_dom);
        if (--m_depth == 1) finish();
        return ok;
    }

    int m_depth = 0; // 1 inside the top-level array
    Json m_element;
    std::optional<Dom> m_dom;
};

} // namespace

DecodedHistory decodeHistory(const QByteArray& bytes) {
    ElementReader reader;
    const bool parsed = Json::sax_parse(bytes.constData(), bytes.constData() + bytes.size(), &reader);
    // Anything but a whole array reads as nothing at all.
    if (!parsed || reader.unreadable) return {};
    DecodedHistory result = std::move(reader.result);
    result.wholeArrayRead = int(result.entries.size()) == result.elements;
    return result;
}

} // namespace vantrel
