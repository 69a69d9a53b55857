#include "tools/clipboard_history/engine/clipboard_settings.h"

#include "kit/base/json.h"
#include "platform/core/user_defaults.h"

#include <QVariant>
#include <algorithm>

namespace vantrel {

namespace {

using json::Json;

constexpr std::int64_t kMiB = 1'048'576;

std::int64_t clampMegabytes(std::int64_t value) { return std::clamp<std::int64_t>(value, 1, ClipboardSettings::kMaxMegabytes); }

template <class T>
void field(const Json& stored, const char* key, T& out) {
    // A wrong-typed value keeps the default of its own field only.
    json::read(stored, key, out);
}

void integerField(const Json& stored, const char* key, std::int64_t& out) {
    auto it = stored.find(key);
    if (it == stored.end() || !it->is_number()) return;
    if (it->is_number_float()) {
        const double d = it->get<double>();
        if (d != d) return;
        out = d >= 9.2e18 ? INT64_MAX : d <= -9.2e18 ? INT64_MIN : std::int64_t(d);
        return;
    }
    if (it->is_number_unsigned()) {
        // Beyond the signed range: the largest value stands for "as much as possible".
        const auto u = it->get<std::uint64_t>();
        out = u > std::uint64_t(INT64_MAX) ? INT64_MAX : std::int64_t(u);
        return;
    }
    out = it->get<std::int64_t>();
}

} // namespace

KeyCombo ClipboardSettings::defaultShortcut() { return KeyCombo{9, 0x140000, QStringLiteral("V")}; }

QStringList ClipboardSettings::defaultExcludedApps() {
    return {QStringLiteral("com.1password.1password"),     QStringLiteral("com.agilebits.onepassword7"),
            QStringLiteral("com.bitwarden.desktop"),       QStringLiteral("org.keepassxc.keepassxc"),
            QStringLiteral("com.dashlane.dashlanephonefinal"), QStringLiteral("com.lastpass.LastPass"),
            QStringLiteral("com.apple.keychainaccess"),    QStringLiteral("com.apple.Passwords")};
}

QString rawValue(ClipboardSettings::Separator separator) {
    static const char* names[] = {"newLine", "blankLine", "space", "comma", "tab"};
    return QString::fromLatin1(names[int(separator)]);
}

std::optional<ClipboardSettings::Separator> separatorFromRaw(const QString& raw) {
    for (int i = 0; i < 5; ++i)
        if (rawValue(ClipboardSettings::Separator(i)) == raw) return ClipboardSettings::Separator(i);
    return std::nullopt;
}

QString separatorText(ClipboardSettings::Separator separator) {
    switch (separator) {
    case ClipboardSettings::Separator::newLine: return QStringLiteral("\n");
    case ClipboardSettings::Separator::blankLine: return QStringLiteral("\n\n");
    case ClipboardSettings::Separator::space: return QStringLiteral(" ");
    case ClipboardSettings::Separator::comma: return QStringLiteral(", ");
    case ClipboardSettings::Separator::tab: return QStringLiteral("\t");
    }
    return QStringLiteral("\n");
}

ClipboardSettings ClipboardSettings::decode(const QByteArray& bytes) {
    ClipboardSettings s;
    auto parsed = json::parse(bytes);
    if (!parsed || !parsed->is_object()) return s;
    const Json& stored = *parsed;
    field(stored, "isOn", s.isOn);
    if (auto it = stored.find("shortcut"); it != stored.end() && it->is_object()) {
        try {
            Json merged = json::mergeJSON(Json(defaultShortcut()), *it);
            s.shortcut = merged.get<KeyCombo>();
        } catch (const std::exception&) {
        }
    }
    field(stored, "shortcutCleared", s.shortcutCleared);
    field(stored, "keepsText", s.keepsText);
    field(stored, "keepsImages", s.keepsImages);
    field(stored, "keepsFiles", s.keepsFiles);
    field(stored, "recognizesImageText", s.recognizesImageText);
    field(stored, "copiesScreenshots", s.copiesScreenshots);
    field(stored, "skipsMarkedItems", s.skipsMarkedItems);
    if (auto it = stored.find("excludedApps"); it != stored.end() && it->is_array()) {
        QStringList apps;
        bool ok = true;
        for (const Json& e : *it) {
            if (!e.is_string()) {
                ok = false;
                break;
            }
            apps << QString::fromStdString(e.get<std::string>());
        }
        if (ok) s.excludedApps = apps;
    }
    if (auto it = stored.find("pausedUntil"); it != stored.end() && it->is_number()) s.pausedUntil = it->get<QDateTime>();
    integerField(stored, "maxItems", s.maxItems);
    integerField(stored, "maxAgeDays", s.maxAgeDays);
    integerField(stored, "maxItemMB", s.maxItemMB);
    integerField(stored, "maxImageStorageMB", s.maxImageStorageMB);
    s.maxItemMB = std::min(s.maxItemMB, kMaxMegabytes);
    s.maxImageStorageMB = std::min(s.maxImageStorageMB, kMaxMegabytes);
    s.maxAgeDays = std::min<std::int64_t>(s.maxAgeDays, 10'000'000); // days beyond any date
    field(stored, "showsSourceApp", s.showsSourceApp);
    field(stored, "showsNumbers", s.showsNumbers);
    QString separator;
    if (json::read(stored, "combineSeparator", separator))
        if (auto value = separatorFromRaw(separator)) s.combineSeparator = *value;
    field(stored, "pastesDirectly", s.pastesDirectly);
    return s;
}

ClipboardSettings ClipboardSettings::load(const UserDefaults& defaults) {
    const QVariant value = defaults.value(QString::fromLatin1(kDefaultsKey));
    if (!value.isValid()) return {};
    const QByteArray bytes = value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
    return decode(bytes);
}

QByteArray ClipboardSettings::encode() const {
    Json o = Json::object();
    o["isOn"] = isOn;
    if (shortcut) o["shortcut"] = *shortcut;
    o["shortcutCleared"] = shortcutCleared;
    o["keepsText"] = keepsText;
    o["keepsImages"] = keepsImages;
    o["keepsFiles"] = keepsFiles;
    o["recognizesImageText"] = recognizesImageText;
    o["copiesScreenshots"] = copiesScreenshots;
    o["skipsMarkedItems"] = skipsMarkedItems;
    Json apps = Json::array();
    for (const QString& app : excludedApps) apps.push_back(app);
    o["excludedApps"] = apps;
    json::writeOptional(o, "pausedUntil", pausedUntil);
    o["maxItems"] = maxItems;
    o["maxAgeDays"] = maxAgeDays;
    o["maxItemMB"] = maxItemMB;
    o["maxImageStorageMB"] = maxImageStorageMB;
    o["showsSourceApp"] = showsSourceApp;
    o["showsNumbers"] = showsNumbers;
    o["combineSeparator"] = rawValue(combineSeparator);
    o["pastesDirectly"] = pastesDirectly;
    return json::dump(o);
}

void ClipboardSettings::save(UserDefaults& defaults) const { defaults.setValue(QString::fromLatin1(kDefaultsKey), encode()); }

std::int64_t ClipboardSettings::itemByteLimit() const { return clampMegabytes(maxItemMB) * kMiB; }
std::int64_t ClipboardSettings::imageByteBudget() const { return clampMegabytes(maxImageStorageMB) * kMiB; }

} // namespace vantrel
