#pragma once

#include "tools/color_picker/model/color_value.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

class Clock;
class SerialFileWriter;
class UndoManager;

struct Swatch {
    QUuid id;
    QString name;
    QString note;
    ColorValue color;
    bool operator==(const Swatch&) const = default;
};

struct NewSwatch {
    QString name;
    QString note;
    ColorValue color;
};

struct Palette {
    QUuid id;
    QString name;
    QString notes;
    std::vector<Swatch> swatches;
    QDateTime created;
    bool operator==(const Palette&) const = default;

    QString uniqueSwatchName(const QString& base, const std::optional<QUuid>& leavingOut = std::nullopt) const;
    std::vector<QUuid> addSwatches(const std::vector<NewSwatch>& colours, std::optional<std::size_t> position = {});
    void removeSwatches(const QSet<QUuid>& ids);
    void moveSwatch(const QUuid& id, const std::optional<QUuid>& before);
    void shiftSwatch(const QUuid& id, int offset);
    void modifySwatch(const QUuid& id, const std::function<void(Swatch&)>& edit);
};

std::size_t qHash(const Swatch& s, std::size_t seed = 0);
std::size_t qHash(const Palette& p, std::size_t seed = 0);

void modifyPalette(std::vector<Palette>& palettes, const QUuid& id, const std::function<void(Palette&)>& edit);
void movePalettes(std::vector<Palette>& palettes, const QSet<std::size_t>& offsets, std::size_t destination);

nlohmann::ordered_json toJson(const Palette& p);
// Mends fields as the library file allows; `now` stands in for a missing creation date.
std::optional<Palette> paletteFromJson(const nlohmann::json& j, const QDateTime& now);

// Every palette of the user, kept in "palettes.json" in the colour tool's folder. Main thread only.
class PaletteLibrary : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

    PaletteLibrary(const QString& folder, const Clock& clock, QObject* parent = nullptr);
    ~PaletteLibrary() override;

    // Reads the file once; an undecodable file is copied aside as "palettes.json.damaged-<date-time>".
    void load();
    QString path() const { return m_path; }
    SerialFileWriter& writer() { return *m_writer; }

    const std::vector<Palette>& palettes() const { return m_palettes; }
    void setPalettes(std::vector<Palette> palettes);
    const std::optional<QUuid>& activeID() const { return m_activeID; }
    void setActiveID(const std::optional<QUuid>& id);

    std::optional<Palette> activePalette() const;
    std::optional<Palette> palette(const std::optional<QUuid>& id) const;
    QUuid activeOrNewPalette();
    void update(const QString& actionName, UndoManager* undo, const std::function<void(std::vector<Palette>&)>& change);
    QString uniqueName(const QString& base) const;
    void duplicate(const QUuid& id, UndoManager* undo);
    void remove(const QUuid& id, UndoManager* undo);

Q_SIGNALS:
    void palettesChanged();
    void activeIDChanged();

private:
    void save();
    void registerStep(UndoManager* undo, const QString& name, std::vector<Palette> target,
                      std::vector<Palette> other);

    QString m_path;
    const Clock& m_clock;
    std::unique_ptr<SerialFileWriter> m_writer;
    std::vector<Palette> m_palettes;
    std::optional<QUuid> m_activeID;
};

} // namespace vantrel
