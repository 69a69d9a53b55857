#include "tools/color_picker/model/palette_library.h"

#include "kit/base/checked_file.h"
#include "kit/base/clock.h"
#include "kit/base/json.h"
#include "kit/services/files/serial_file_writer.h"
#include "tools/color_picker/model/color_history.h"
#include "tools/color_picker/model/copy_template.h"
#include "tools/color_picker/model/undo_manager.h"

#include <QDir>
#include <QFile>
#include <QHashFunctions>
#include <algorithm>

namespace vantrel {

namespace {

QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

std::optional<QUuid> uuidField(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return std::nullopt;
    return uuidFromText(QString::fromStdString(it->get<std::string>()));
}

QString stringField(const nlohmann::json& j, const char* key, const QString& fallback) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : fallback;
}

bool isTrimmable(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QString numbered(const QString& base, const QSet<QString>& taken) {
    if (!taken.contains(base.toLower()))
        return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
}

std::optional<Swatch> swatchFromJson(const nlohmann::json& j) {
    if (!j.is_object() || !j.contains("color"))
        return std::nullopt;
    const auto color = colorValueFromJson(j["color"]);
    if (!color)
        return std::nullopt;
    return Swatch{uuidField(j, "id").value_or(QUuid::createUuid()), stringField(j, "name", {}),
                  stringField(j, "note", {}), *color};
}

} // namespace

std::size_t qHash(const Swatch& s, std::size_t seed) { return qHashMulti(seed, s.id, s.name, s.note, qHash(s.color)); }

std::size_t qHash(const Palette& p, std::size_t seed) {
    seed = qHashMulti(seed, p.id, p.name, p.notes, p.created.toMSecsSinceEpoch());
    for (const auto& s : p.swatches)
        seed = qHash(s, seed);
    return seed;
}

QString Palette::uniqueSwatchName(const QString& base, const std::optional<QUuid>& leavingOut) const {
    QSet<QString> taken;
    for (const auto& s : swatches)
        if (!leavingOut || s.id != *leavingOut)
            taken.insert(s.name.toLower());
    return numbered(base.isEmpty() ? QStringLiteral("Colour") : base, taken);
}

std::vector<QUuid> Palette::addSwatches(const std::vector<NewSwatch>& colours, std::optional<std::size_t> position) {
    std::size_t at = std::min(position.value_or(swatches.size()), swatches.size());
    std::vector<QUuid> ids;
    for (const auto& c : colours) {
        Swatch s{QUuid::createUuid(), uniqueSwatchName(c.name), c.note, c.color};
        ids.push_back(s.id);
        swatches.insert(swatches.begin() + std::ptrdiff_t(at++), std::move(s));
    }
    return ids;
}

void Palette::removeSwatches(const QSet<QUuid>& ids) {
    std::erase_if(swatches, [&](const Swatch& s) { return ids.contains(s.id); });
}

void Palette::moveSwatch(const QUuid& id, const std::optional<QUuid>& before) {
    const auto it = std::find_if(swatches.begin(), swatches.end(), [&](const Swatch& s) { return s.id == id; });
    if (it == swatches.end())
        return;
    Swatch moving = std::move(*it);
    swatches.erase(it);
    auto target = swatches.end();
    if (before)
        target = std::find_if(swatches.begin(), swatches.end(), [&](const Swatch& s) { return s.id == *before; });
    swatches.insert(target, std::move(moving));
}

void Palette::shiftSwatch(const QUuid& id, int offset) {
    const auto it = std::find_if(swatches.begin(), swatches.end(), [&](const Swatch& s) { return s.id == id; });
    if (it == swatches.end())
        return;
    const auto p = std::ptrdiff_t(it - swatches.begin());
    const auto target = std::clamp<std::ptrdiff_t>(p + offset, 0, std::ptrdiff_t(swatches.size()) - 1);
    if (target != p)
        std::swap(swatches[std::size_t(p)], swatches[std::size_t(target)]);
}

void Palette::modifySwatch(const QUuid& id, const std::function<void(Swatch&)>& edit) {
    for (auto& s : swatches)
        if (s.id == id)
            return edit(s);
}

void modifyPalette(std::vector<Palette>& palettes, const QUuid& id, const std::function<void(Palette&)>& edit) {
    for (auto& p : palettes)
        if (p.id == id)
            return edit(p);
}

void movePalettes(std::vector<Palette>& palettes, const QSet<std::size_t>& offsets, std::size_t destination) {
    std::vector<Palette> moving, before, after;
    for (std::size_t i = 0; i < palettes.size(); ++i) {
        if (offsets.contains(i))
            moving.push_back(palettes[i]);
        else
            (i < destination ? before : after).push_back(palettes[i]);
    }
    palettes = std::move(before);
    palettes.insert(palettes.end(), moving.begin(), moving.end());
    palettes.insert(palettes.end(), after.begin(), after.end());
}

nlohmann::ordered_json toJson(const Palette& p) {
    nlohmann::ordered_json j;
    j["id"] = uuidText(p.id).toStdString();
    j["name"] = p.name.toStdString();
    j["notes"] = p.notes.toStdString();
    j["swatches"] = nlohmann::ordered_json::array();
    for (const auto& s : p.swatches) {
        nlohmann::ordered_json sj;
        sj["id"] = uuidText(s.id).toStdString();
        sj["name"] = s.name.toStdString();
        sj["note"] = s.note.toStdString();
        sj["color"] = toJson(s.color);
        j["swatches"].push_back(std::move(sj));
    }
    j["created"] = toReferenceSeconds(p.created);
    return j;
}

std::optional<Palette> paletteFromJson(const nlohmann::json& j, const QDateTime& now) {
    if (!j.is_object())
        return std::nullopt;
    Palette p;
    p.id = uuidField(j, "id").value_or(QUuid::createUuid());
    p.name = stringField(j, "name", QStringLiteral("Palette"));
    p.notes = stringField(j, "notes", {});
    const auto created = j.find("created");
    p.created = created != j.end() && created->is_number() ? fromReferenceSeconds(created->get<double>()) : now;
    if (const auto list = j.find("swatches"); list != j.end() && list->is_array()) {
        for (const auto& sj : *list) {
            auto s = swatchFromJson(sj);
            if (!s) {
                p.swatches.clear(); // one unreadable swatch drops the list
                break;
            }
            p.swatches.push_back(std::move(*s));
        }
    }
    return p;
}

PaletteLibrary::PaletteLibrary(const QString& folder, const Clock& clock, QObject* parent)
    : QObject(parent), m_path(QDir(folder).filePath(QStringLiteral("palettes.json"))), m_clock(clock),
      m_writer(std::make_unique<SerialFileWriter>()) {}

PaletteLibrary::~PaletteLibrary() = default;

void PaletteLibrary::load() {
    const auto bytes = readOutsideFile(m_path, kMaxFileSize);
    if (!bytes) {
        if (bytes.error().problem == OutsideFileProblem::tooLarge)
            QFile::copy(m_path, damagedCopyPath(m_path, m_clock.now()));
        return;
    }
    const auto root = nlohmann::json::parse(bytes.value().constData(), bytes.value().constData() + bytes.value().size(),
                                            nullptr, false);
    auto damaged = [&] { QFile::copy(m_path, damagedCopyPath(m_path, m_clock.now())); };
    if (!root.is_object() || !root.contains("palettes") || !root["palettes"].is_array())
        return damaged();
    std::optional<QUuid> active;
    if (const auto a = root.find("activeID"); a != root.end() && !a->is_null()) {
        active = uuidField(root, "activeID");
        if (!active)
            return damaged();
    }
    std::vector<Palette> loaded;
    const QDateTime now = m_clock.now();
    for (const auto& pj : root["palettes"]) {
        auto p = paletteFromJson(pj, now);
        if (!p)
            return damaged();
        loaded.push_back(std::move(*p));
    }
    setPalettes(std::move(loaded));
    if (m_activeID != active) {
        m_activeID = active;
        Q_EMIT activeIDChanged();
    }
}

void PaletteLibrary::setPalettes(std::vector<Palette> palettes) {
    const bool same = palettes == m_palettes;
    m_palettes = std::move(palettes);
    if (!same)
        Q_EMIT palettesChanged();
}

void PaletteLibrary::setActiveID(const std::optional<QUuid>& id) {
    if (id == m_activeID)
        return;
    m_activeID = id;
    Q_EMIT activeIDChanged();
    save();
}

std::optional<Palette> PaletteLibrary::activePalette() const {
    if (auto p = palette(m_activeID))
        return p;
    if (m_palettes.empty())
        return std::nullopt;
    return m_palettes.front();
}

std::optional<Palette> PaletteLibrary::palette(const std::optional<QUuid>& id) const {
    if (!id)
        return std::nullopt;
    for (const auto& p : m_palettes)
        if (p.id == *id)
            return p;
    return std::nullopt;
}

QUuid PaletteLibrary::activeOrNewPalette() {
    if (auto p = activePalette())
        return p->id;
    Palette fresh{QUuid::createUuid(), QStringLiteral("My Colours"), {}, {}, m_clock.now()};
    auto next = m_palettes;
    next.push_back(fresh);
    setPalettes(std::move(next));
    if (m_activeID != fresh.id) {
        m_activeID = fresh.id;
        Q_EMIT activeIDChanged();
    }
    save();
    return fresh.id;
}

void PaletteLibrary::update(const QString& actionName, UndoManager* undo,
                            const std::function<void(std::vector<Palette>&)>& change) {
    const auto before = m_palettes;
    auto after = m_palettes;
    change(after);
    if (after == before)
        return;
    setPalettes(after);
    save();
    registerStep(undo, actionName, before, after);
}

void PaletteLibrary::registerStep(UndoManager* undo, const QString& name, std::vector<Palette> target,
                                  std::vector<Palette> other) {
    if (!undo)
        return;
    // Each step restores one list and registers its mirror, so undo and redo alternate freely.
    undo->registerUndo([this, undo, name, target, other] {
        setPalettes(target);
        save();
        registerStep(undo, name, other, target);
    });
    undo->setActionName(name);
}

QString PaletteLibrary::uniqueName(const QString& base) const {
    QSet<QString> taken;
    for (const auto& p : m_palettes)
        taken.insert(p.name.toLower());
    const bool blank = std::all_of(base.begin(), base.end(), isTrimmable);
    return numbered(blank ? QStringLiteral("Palette") : base, taken);
}

void PaletteLibrary::duplicate(const QUuid& id, UndoManager* undo) {
    const auto source = palette(id);
    if (!source)
        return;
    Palette copy = *source;
    copy.id = QUuid::createUuid();
    copy.name = uniqueName(source->name + QStringLiteral(" Copy"));
    for (auto& s : copy.swatches)
        s.id = QUuid::createUuid();
    update(QStringLiteral("Duplicate Palette"), undo, [&](std::vector<Palette>& list) {
        const auto at = std::find_if(list.begin(), list.end(), [&](const Palette& p) { return p.id == id; });
        list.insert(at == list.end() ? list.end() : at + 1, copy);
    });
    setActiveID(copy.id);
}

void PaletteLibrary::remove(const QUuid& id, UndoManager* undo) {
    update(QStringLiteral("Delete Palette"), undo,
           [&](std::vector<Palette>& list) { std::erase_if(list, [&](const Palette& p) { return p.id == id; }); });
    if (m_activeID == id)
        setActiveID(m_palettes.empty() ? std::nullopt : std::optional<QUuid>(m_palettes.front().id));
}

void PaletteLibrary::save() {
    nlohmann::ordered_json file;
    if (m_activeID)
        file["activeID"] = uuidText(*m_activeID).toStdString();
    file["palettes"] = nlohmann::ordered_json::array();
    for (const auto& p : m_palettes)
        file["palettes"].push_back(toJson(p));
    m_writer->writeEncoding(
        [file = std::move(file)] {
            try {
                return QByteArray::fromStdString(file.dump());
            } catch (const nlohmann::json::exception&) {
                return QByteArray();
            }
        },
        m_path);
}

} // namespace vantrel
