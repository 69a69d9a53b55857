#include "kit/services/batteries/bluetooth_battery_reader.h"

#include "kit/base/json.h"
#include "platform/devices/bluetooth_report.h"

#include <limits>
#include <thread>

namespace vantrel {

namespace {

bool isHorizontalSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// Whole-text integer in `base` with an optional sign; no spaces, no overflow.
std::optional<qint64> parseWhole(const QString& text, int base) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        if (digit < 0 || digit >= base) return std::nullopt;
        if (value > (std::numeric_limits<qint64>::max() - digit) / base) return std::nullopt;
        value = value * base + digit;
    }
    return negative ? -value : value;
}

std::optional<QString> textOf(const json::Json& info, const char* key) {
    QString text;
    if (json::read(info, key, text)) return text;
    return std::nullopt;
}

const json::Json& valueOf(const json::Json& info, const char* key) {
    static const json::Json null;
    auto it = info.find(key);
    return it == info.end() ? null : *it;
}

} // namespace

QString BluetoothBatteryReader::trimHorizontal(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text[start])) ++start;
    while (end > start && isHorizontalSpace(text[end - 1])) --end;
    return text.mid(start, end - start);
}

std::optional<int> BluetoothBatteryReader::percent(const nlohmann::json& value) {
    std::optional<qint64> number;
    if (value.is_number_integer()) {
        number = value.is_number_unsigned() ? qint64(std::min<std::uint64_t>(value.get<std::uint64_t>(), 1000))
                                            : value.get<qint64>();
    } else if (value.is_string()) {
        QString text = trimHorizontal(QString::fromStdString(value.get<std::string>()));
        text.remove(u'%');
        number = parseWhole(text, 10);
    }
    if (!number || *number < 0 || *number > 100) return std::nullopt;
    return int(*number);
}

std::optional<int> BluetoothBatteryReader::hexID(const nlohmann::json& value) {
    std::optional<qint64> number;
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u <= std::uint64_t(std::numeric_limits<int>::max())) number = qint64(u);
        } else {
            number = value.get<qint64>();
        }
    } else if (value.is_string()) {
        QString text = QString::fromStdString(value.get<std::string>()).toLower();
        if (text.startsWith(QLatin1String("0x"))) text = text.mid(2);
        number = parseWhole(text, 16);
    }
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*number);
}

DeviceBattery BluetoothBatteryReader::device(const QString& rawName, const nlohmann::json& info) {
    DeviceBattery d;
    d.name = trimHorizontal(rawName);
    const std::pair<const char*, const char*> partKeys[] = {
        {"device_batteryLevelLeft", "Left"},
        {"device_batteryLevelRight", "Right"},
        {"device_batteryLevelCase", "Case"},
    };
    for (const auto& [key, partName] : partKeys) {
        if (auto level = percent(valueOf(info, key))) d.parts.push_back({QString::fromLatin1(partName), *level});
    }
    d.percent = percent(valueOf(info, "device_batteryLevelMain"));
    d.kind = guessDeviceKind(textOf(info, "device_minorType"), d.name);
    // Headphones that report buds separately are earbuds.
    if (!d.parts.empty() && (d.kind == DeviceBattery::Kind::other || d.kind == DeviceBattery::Kind::headphones))
        d.kind = DeviceBattery::Kind::earbuds;
    d.id = QStringLiteral("bt:") + textOf(info, "device_address").value_or(d.name);
    d.vendorID = hexID(valueOf(info, "device_vendorID"));
    d.productID = hexID(valueOf(info, "device_productID"));
    d.connection = DeviceBattery::Connection::bluetooth;
    return d;
}

std::vector<DeviceBattery> BluetoothBatteryReader::parse(const QByteArray& bytes) {
    std::vector<DeviceBattery> out;
    const auto root = json::parse(bytes);
    if (!root || !root->is_object()) return out;
    auto controllers = root->find("SPBluetoothDataType");
    if (controllers == root->end() || !controllers->is_array()) return out;
    for (const auto& controller : *controllers) {
        if (!controller.is_object()) return {};
    }
    for (const auto& controller : *controllers) {
        auto connected = controller.find("device_connected");
        if (connected == controller.end() || !connected->is_array()) continue;
        bool allObjects = true;
        for (const auto& element : *connected) allObjects = allObjects && element.is_object();
        if (!allObjects) continue;
        for (const auto& element : *connected) {
            for (auto it = element.begin(); it != element.end(); ++it) {
                if (!it.value().is_object()) continue;
                out.push_back(device(QString::fromStdString(it.key()), it.value()));
            }
        }
    }
    return out;
}

std::vector<DeviceBattery> BluetoothBatteryReader::readNow(BluetoothReport& report) {
    return parse(report.read(kTimeoutSeconds));
}

void BluetoothBatteryReader::read(BluetoothReport& report, std::function<void(std::vector<DeviceBattery>)> done) {
    std::thread([&report, done = std::move(done)] { done(readNow(report)); }).detach();
}

} // namespace vantrel
