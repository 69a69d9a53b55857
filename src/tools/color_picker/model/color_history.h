#pragma once

#include "tools/color_picker/model/color_value.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

class Clock;
class SerialFileWriter;

struct ColorOrigin {
    enum class Kind { screen, systemSampler, image, typed, imported, generated };
    Kind kind = Kind::typed;
    std::optional<QString> profile;
    bool isProfileVerified = false;
    std::optional<std::vector<double>> sourceComponents;
    bool operator==(const ColorOrigin&) const = default;
};

QString rawValue(ColorOrigin::Kind kind);
std::optional<ColorOrigin::Kind> originKindFromRaw(const QString& raw);
std::size_t qHash(const ColorOrigin& o, std::size_t seed = 0);
nlohmann::ordered_json toJson(const ColorOrigin& o);
std::optional<ColorOrigin> colorOriginFromJson(const nlohmann::json& j);

struct ColorHistoryEntry {
    QUuid id;
    ColorValue color;
    ColorOrigin origin;
    QDateTime date;
    bool operator==(const ColorHistoryEntry&) const = default;
};

std::size_t qHash(const ColorHistoryEntry& e, std::size_t seed = 0);
nlohmann::ordered_json toJson(const ColorHistoryEntry& e);
std::optional<ColorHistoryEntry> historyEntryFromJson(const nlohmann::json& j);

// Recent colours, newest first, kept in "history.json" in the colour tool's folder. Main thread only.
class ColorHistory : public QObject {
    Q_OBJECT
public:
    // A file larger than this is not a history this app wrote.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    ColorHistory(const QString& folder, const Clock& clock, QObject* parent = nullptr);
    ~ColorHistory() override;

    // Reads the file once. A file that is there but does not decode is copied aside to
    // "history.json.damaged-<date-time>" first, so the next save cannot destroy it.
    void load();

    const std::vector<ColorHistoryEntry>& entries() const { return m_entries; }
    void setEntries(std::vector<ColorHistoryEntry> entries);
    QString path() const { return m_path; }
    SerialFileWriter& writer() { return *m_writer; }

    ColorHistoryEntry add(const ColorValue& color, const ColorOrigin& origin, int limit);
    void remove(const QUuid& id);
    void trim(int limit);
    // Empties the list and removes the file.
    void clear();

Q_SIGNALS:
    void entriesChanged();

private:
    void save();

    QString m_path;
    const Clock& m_clock;
    std::unique_ptr<SerialFileWriter> m_writer;
    std::vector<ColorHistoryEntry> m_entries;
};

// The name a damaged file is kept under: "<name>.damaged-<yyyyMMdd-HHmmss>" in UTC.
QString damagedCopyPath(const QString& path, const QDateTime& when);

} // namespace vantrel
