#include "tools/color_picker/model/color_history.h"

#include "kit/base/checked_file.h"
#include "kit/base/clock.h"
#include "kit/base/json.h"
#include "kit/services/files/serial_file_writer.h"

#include <QDir>
#include <QFile>
#include <QHashFunctions>
#include <algorithm>

namespace vantrel {

namespace {

constexpr std::array<std::pair<ColorOrigin::Kind, const char*>, 6> kKinds{{
    {ColorOrigin::Kind::screen, "screen"},
    {ColorOrigin::Kind::systemSampler, "systemSampler"},
    {ColorOrigin::Kind::image, "image"},
    {ColorOrigin::Kind::typed, "typed"},
    {ColorOrigin::Kind::imported, "imported"},
    {ColorOrigin::Kind::generated, "generated"},
}};

} // namespace

QString rawValue(ColorOrigin::Kind kind) {
    for (const auto& [k, raw] : kKinds)
        if (k == kind)
            return QString::fromLatin1(raw);
    return {};
}

std::optional<ColorOrigin::Kind> originKindFromRaw(const QString& raw) {
    for (const auto& [k, name] : kKinds)
        if (raw == QLatin1String(name))
            return k;
    return std::nullopt;
}

std::size_t qHash(const ColorOrigin& o, std::size_t seed) {
    seed = qHashMulti(seed, int(o.kind), o.profile.has_value(), o.profile.value_or(QString()), o.isProfileVerified,
                      o.sourceComponents.has_value());
    if (o.sourceComponents)
        for (double c : *o.sourceComponents)
            seed = qHashMulti(seed, c + 0.0);
    return seed;
}

nlohmann::ordered_json toJson(const ColorOrigin& o) {
    nlohmann::ordered_json j;
    j["kind"] = rawValue(o.kind).toStdString();
    if (o.profile)
        j["profile"] = o.profile->toStdString();
    j["isProfileVerified"] = o.isProfileVerified;
    if (o.sourceComponents)
        j["sourceComponents"] = *o.sourceComponents;
    return j;
}

std::optional<ColorOrigin> colorOriginFromJson(const nlohmann::json& j) {
    if (!j.is_object())
        return std::nullopt;
    const auto kind = j.find("kind");
    const auto verified = j.find("isProfileVerified");
    if (kind == j.end() || !kind->is_string() || verified == j.end() || !verified->is_boolean())
        return std::nullopt;
    ColorOrigin o;
    const auto k = originKindFromRaw(QString::fromStdString(kind->get<std::string>()));
    if (!k)
        return std::nullopt;
    o.kind = *k;
    o.isProfileVerified = verified->get<bool>();
    if (const auto p = j.find("profile"); p != j.end() && !p->is_null()) {
        if (!p->is_string())
            return std::nullopt;
        o.profile = QString::fromStdString(p->get<std::string>());
    }
    if (const auto s = j.find("sourceComponents"); s != j.end() && !s->is_null()) {
        if (!s->is_array())
            return std::nullopt;
        std::vector<double> comps;
        for (const auto& c : *s) {
            if (!c.is_number())
                return std::nullopt;
            comps.push_back(c.get<double>());
        }
        o.sourceComponents = std::move(comps);
    }
    return o;
}

std::size_t qHash(const ColorHistoryEntry& e, std::size_t seed) {
    return qHashMulti(seed, e.id, qHash(e.color), qHash(e.origin), e.date.toMSecsSinceEpoch());
}

nlohmann::ordered_json toJson(const ColorHistoryEntry& e) {
    nlohmann::ordered_json j;
    j["id"] = e.id.toString(QUuid::WithoutBraces).toUpper().toStdString();
    j["color"] = toJson(e.color);
    j["origin"] = toJson(e.origin);
    j["date"] = toReferenceSeconds(e.date);
    return j;
}

std::optional<ColorHistoryEntry> historyEntryFromJson(const nlohmann::json& j) {
    if (!j.is_object())
        return std::nullopt;
    for (const char* key : {"id", "color", "origin", "date"})
        if (!j.contains(key))
            return std::nullopt;
    if (!j["id"].is_string() || !j["date"].is_number())
        return std::nullopt;
    const QUuid id = QUuid::fromString(QString::fromStdString(j["id"].get<std::string>()));
    const auto color = colorValueFromJson(j["color"]);
    const auto origin = colorOriginFromJson(j["origin"]);
    if (id.isNull() || !color || !origin)
        return std::nullopt;
    return ColorHistoryEntry{id, *color, *origin, fromReferenceSeconds(j["date"].get<double>())};
}

QString damagedCopyPath(const QString& path, const QDateTime& when) {
    return path + QStringLiteral(".damaged-") + when.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

ColorHistory::ColorHistory(const QString& folder, const Clock& clock, QObject* parent)
    : QObject(parent), m_path(QDir(folder).filePath(QStringLiteral("history.json"))), m_clock(clock),
      m_writer(std::make_unique<SerialFileWriter>()) {}

ColorHistory::~ColorHistory() = default;

void ColorHistory::load() {
    const auto bytes = readOutsideFile(m_path, kMaxFileSize);
    if (!bytes) {
        if (bytes.error().problem == OutsideFileProblem::tooLarge)
            QFile::copy(m_path, damagedCopyPath(m_path, m_clock.now()));
        return;
    }
    std::vector<ColorHistoryEntry> loaded;
    const auto root = nlohmann::json::parse(bytes.value().constData(), bytes.value().constData() + bytes.value().size(),
                                            nullptr, false);
    bool whole = root.is_array();
    if (whole) {
        for (const auto& element : root) {
            const auto entry = historyEntryFromJson(element);
            if (!entry) {
                whole = false;
                break;
            }
            loaded.push_back(*entry);
        }
    }
    if (!whole) {
        // The next save replaces the file; keep what the user had for recovery.
        QFile::copy(m_path, damagedCopyPath(m_path, m_clock.now()));
        return;
    }
    setEntries(std::move(loaded));
}

void ColorHistory::setEntries(std::vector<ColorHistoryEntry> entries) {
    const bool same = entries == m_entries;
    m_entries = std::move(entries);
    if (!same)
        Q_EMIT entriesChanged();
}

ColorHistoryEntry ColorHistory::add(const ColorValue& color, const ColorOrigin& origin, int limit) {
    std::vector<ColorHistoryEntry> next;
    next.reserve(m_entries.size() + 1);
    const ColorHistoryEntry entry{QUuid::createUuid(), color, origin, m_clock.now()};
    next.push_back(entry);
    for (const auto& e : m_entries)
        if (!e.color.looksSame(color))
            next.push_back(e);
    const auto cap = std::size_t(std::max(limit, 0));
    if (next.size() > cap)
        next.resize(cap);
    setEntries(std::move(next));
    save();
    return entry;
}

void ColorHistory::remove(const QUuid& id) {
    std::vector<ColorHistoryEntry> next;
    for (const auto& e : m_entries)
        if (e.id != id)
            next.push_back(e);
    setEntries(std::move(next));
    save();
}

void ColorHistory::trim(int limit) {
    const auto cap = std::size_t(std::max(limit, 0));
    if (m_entries.size() <= cap)
        return;
    auto next = m_entries;
    next.resize(cap);
    setEntries(std::move(next));
    save();
}

void ColorHistory::clear() {
    setEntries({});
    m_writer->remove(m_path);
}

void ColorHistory::save() {
    auto snapshot = m_entries;
    m_writer->writeEncoding(
        [snapshot = std::move(snapshot)] {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const auto& e : snapshot)
                list.push_back(toJson(e));
            try {
                return QByteArray::fromStdString(list.dump());
            } catch (const nlohmann::json::exception&) {
                return QByteArray(); // the writer leaves the file alone
            }
        },
        m_path);
}

} // namespace vantrel
