#include "kit/services/batteries/logitech_battery_reader.h"

#include "platform/devices/hid_registry.h"

#include <QVariantList>
#include <algorithm>
#include <pthread.h>
#include <thread>

namespace vantrel {

namespace {

constexpr int kRootFeature = 0x0000;
constexpr int kNameFeature = 0x0005;
constexpr int kBatteryStatusFeature = 0x1000;
constexpr int kUnifiedBatteryFeature = 0x1004;
constexpr double kLoopStep = 0.02;

std::optional<qint64> integerProperty(const QVariantMap& properties, const QString& key) {
    const QVariant value = properties.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

std::optional<QString> textProperty(const QVariantMap& properties, const QString& key) {
    const QVariant value = properties.value(key);
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

DeviceBattery::Kind kindFromDeviceType(std::optional<int> type) {
    using Kind = DeviceBattery::Kind;
    if (!type) return Kind::other;
    switch (*type) {
    case 0: return Kind::keyboard;
    case 2: return Kind::keyboard;
    case 3: return Kind::mouse;
    case 4: return Kind::trackpad;
    case 5: return Kind::mouse;
    case 8: return Kind::headphones;
    default: return Kind::other; // remote, presenter, receiver, unknown
    }
}

bool hasPair(const std::vector<std::pair<int, int>>& pairs, int page, int usage) {
    return std::find(pairs.begin(), pairs.end(), std::make_pair(page, usage)) != pairs.end();
}

} // namespace

LogitechBatteryReader::Channel::Channel(HidRegistry& registry, std::unique_ptr<HidDevice> device)
    : m_registry(registry), m_device(std::move(device)) {
    m_device->setInputReportHandler([this](const QByteArray& report) {
        if (report.size() >= 4 && (std::uint8_t(report[0]) == 0x10 || std::uint8_t(report[0]) == 0x11))
            m_replies.push_back(report);
    });
}

LogitechBatteryReader::Channel::~Channel() { close(); }

std::unique_ptr<LogitechBatteryReader::Channel> LogitechBatteryReader::Channel::open(HidRegistry& registry,
                                                                                     const HidService& service) {
    auto device = registry.open(service);
    if (!device) return nullptr;
    return std::unique_ptr<Channel>(new Channel(registry, std::move(device)));
}

void LogitechBatteryReader::Channel::close() {
    if (!m_device) return;
    m_device->setInputReportHandler({});
    m_device->close();
    m_device.reset();
}

std::optional<QByteArray> LogitechBatteryReader::Channel::request(int deviceIndex, int featureIndex, int function,
                                                                 const QByteArray& parameters, double timeout) {
    if (!m_device) return std::nullopt;
    const auto device = std::uint8_t(deviceIndex);
    const auto feature = std::uint8_t(featureIndex);
    const auto functionByte = std::uint8_t(function * 16 + m_softwareID);
    QByteArray report;
    report.append(char(0x11)).append(char(device)).append(char(feature)).append(char(functionByte));
    report.append(parameters.left(16));
    report.append(QByteArray(20 - report.size(), '\0'));

    m_replies.clear();
    if (!m_device->sendOutputReport(0x11, report)) return std::nullopt;

    const double deadline = m_registry.now() + timeout;
    while (m_registry.now() < deadline) {
        for (const QByteArray& reply : m_replies) {
            const auto at = [&](int i) { return std::uint8_t(reply[i]); };
            if (at(1) != device) continue;
            if (reply.size() >= 5 && at(2) == feature && at(3) == functionByte) return reply.mid(4);
            if ((at(2) == 0xFF || at(2) == 0x8F) && at(3) == feature) return std::nullopt;
        }
        m_replies.clear();
        m_registry.runLoop(kLoopStep);
    }
    return std::nullopt;
}

std::optional<int> LogitechBatteryReader::Channel::featureIndex(int featureID, int deviceIndex) {
    const QString key = QString::number(deviceIndex) + u':' + QString::number(featureID);
    if (auto it = m_featureIndexes.find(key); it != m_featureIndexes.end()) return it->second;
    QByteArray parameters;
    parameters.append(char(featureID >> 8)).append(char(featureID & 0xFF));
    const auto answer = request(deviceIndex, kRootFeature, 0, parameters);
    if (!answer || answer->isEmpty()) return std::nullopt;
    const int index = std::uint8_t(answer->at(0));
    if (index == 0) return std::nullopt;
    m_featureIndexes[key] = index;
    return index;
}

std::optional<LogitechBatteryReader::BatteryReading> LogitechBatteryReader::Channel::battery(int deviceIndex) {
    if (auto index = featureIndex(kUnifiedBatteryFeature, deviceIndex)) {
        const auto answer = request(deviceIndex, *index, 1, {});
        if (answer && answer->size() >= 3) {
            BatteryReading reading;
            const int charge = std::uint8_t(answer->at(0));
            const int flags = std::uint8_t(answer->at(1));
            const int status = std::uint8_t(answer->at(2));
            if (charge >= 1 && charge <= 100) reading.level = charge;
            else if (flags & 0x08) reading.level = 100;
            else if (flags & 0x04) reading.level = 60;
            else if (flags & 0x02) reading.level = 20;
            else if (flags & 0x01) reading.level = 5;
            reading.isCharging = status >= 1 && status <= 3;
            return reading;
        }
    }
    if (auto index = featureIndex(kBatteryStatusFeature, deviceIndex)) {
        const auto answer = request(deviceIndex, *index, 0, {});
        if (answer && answer->size() >= 3) {
            BatteryReading reading;
            const int level = std::uint8_t(answer->at(0));
            const int status = std::uint8_t(answer->at(2));
            if (level >= 1 && level <= 100) reading.level = level;
            reading.isCharging = status >= 1 && status <= 4;
            return reading;
        }
    }
    return std::nullopt;
}

std::optional<QString> LogitechBatteryReader::Channel::name(int deviceIndex) {
    const auto index = featureIndex(kNameFeature, deviceIndex);
    if (!index) return std::nullopt;
    const auto lengthAnswer = request(deviceIndex, *index, 0, {});
    if (!lengthAnswer || lengthAnswer->isEmpty()) return std::nullopt;
    const int length = std::uint8_t(lengthAnswer->at(0));
    QByteArray collected;
    while (collected.size() < length) {
        const auto part = request(deviceIndex, *index, 1, QByteArray(1, char(collected.size())));
        if (!part) break;
        collected.append(part->left(length - collected.size()));
        if (std::all_of(part->begin(), part->end(), [](char c) { return c == 0; })) break;
    }
    const qsizetype zero = collected.indexOf('\0');
    if (zero >= 0) collected.truncate(zero);
    const QString text = QString::fromUtf8(collected);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

DeviceBattery::Kind LogitechBatteryReader::Channel::kind(int deviceIndex) {
    const auto index = featureIndex(kNameFeature, deviceIndex);
    if (!index) return DeviceBattery::Kind::other;
    const auto answer = request(deviceIndex, *index, 2, {});
    if (!answer || answer->isEmpty()) return DeviceBattery::Kind::other;
    return kindFromDeviceType(std::uint8_t(answer->at(0)));
}

std::vector<std::pair<int, int>> LogitechBatteryReader::usagePairs(const HidService& service) {
    std::vector<std::pair<int, int>> pairs;
    for (const QVariant& entry : service.properties.value(QStringLiteral("DeviceUsagePairs")).toList()) {
        const QVariantMap map = entry.toMap();
        const auto page = integerProperty(map, QStringLiteral("DeviceUsagePage"));
        const auto usage = integerProperty(map, QStringLiteral("DeviceUsage"));
        if (page && usage) pairs.emplace_back(int(*page), int(*usage));
    }
    return pairs;
}

LogitechBatteryReader::Result LogitechBatteryReader::scan(HidRegistry& registry) {
    Result result;
    const bool listenAccess = registry.listenAccessGranted();
    const auto services = registry.services();
    if (!services) return result;
    for (const HidService& service : *services) {
        const QVariantMap& properties = service.properties;
        if (integerProperty(properties, QStringLiteral("VendorID")) != kVendorID) continue;
        const auto pairs = usagePairs(service);
        const bool direct = std::any_of(pairs.begin(), pairs.end(), [](auto p) { return p.first == 0xFF43; });
        const bool receiver = !direct && hasPair(pairs, 0xFF00, 0x0002);
        if (!direct && !receiver) continue;
        const QString product = textProperty(properties, QStringLiteral("Product")).value_or(QStringLiteral("Logitech device"));
        const bool keyboardCollection = hasPair(pairs, 0x0001, 0x0006) || hasPair(pairs, 0x0001, 0x0007);
        if (keyboardCollection && !listenAccess) {
            result.needsInputMonitoring.push_back(product);
            continue;
        }
        auto channel = Channel::open(registry, service);
        if (!channel) continue;
        const QString serial = textProperty(properties, QStringLiteral("SerialNumber")).value_or(product);
        if (direct) {
            if (const auto reading = channel->battery(kDirectIndex)) {
                DeviceBattery d;
                d.id = QStringLiteral("logi:") + serial;
                d.name = product;
                d.kind = hasPair(pairs, 0x0001, 0x0006) ? DeviceBattery::Kind::keyboard : DeviceBattery::Kind::mouse;
                d.percent = reading->level;
                d.isCharging = reading->isCharging;
                d.connection = DeviceBattery::Connection::bluetooth;
                d.vendorID = kVendorID;
                if (auto productID = integerProperty(properties, QStringLiteral("ProductID")))
                    d.productID = int(*productID);
                result.devices.push_back(std::move(d));
            }
        } else {
            for (int slot = 1; slot <= 6; ++slot) {
                const auto reading = channel->battery(slot);
                if (!reading) continue;
                DeviceBattery d;
                d.id = QStringLiteral("logi:") + serial + u':' + QString::number(slot);
                d.name = channel->name(slot).value_or(QStringLiteral("Logitech device ") + QString::number(slot));
                d.kind = channel->kind(slot);
                d.percent = reading->level;
                d.isCharging = reading->isCharging;
                d.connection = DeviceBattery::Connection::receiver;
                result.devices.push_back(std::move(d));
            }
        }
        channel->close();
    }
    return result;
}

void LogitechBatteryReader::read(HidRegistry& registry, std::function<void(Result)> done) {
    std::thread([&registry, done = std::move(done)] {
        // Thread names are capped at 15 characters.
        pthread_setname_np(pthread_self(), "Vantrel LogiBat");
        done(scan(registry));
    }).detach();
}

} // namespace vantrel
