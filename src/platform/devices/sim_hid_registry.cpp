#include "platform/devices/sim_hid_registry.h"

#include "kit/base/json.h"

#include <QVariantList>
#include <algorithm>
#include <deque>

namespace vantrel {

namespace {

constexpr int kDirectIndex = 0xFF;

QVariant toVariant(const json::Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return QVariant::fromValue(value.get<qint64>());
    if (value.is_number_float()) return value.get<double>();
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_array()) {
        QVariantList list;
        for (const auto& element : value) list << toVariant(element);
        return list;
    }
    if (value.is_object()) {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), toVariant(it.value()));
        return map;
    }
    return {};
}

std::optional<QByteArray> bytesOf(const json::Json& object, const char* key) {
    std::vector<int> values;
    if (!json::readList(object, key, values)) return std::nullopt;
    QByteArray bytes;
    for (int v : values) bytes.append(char(std::uint8_t(v)));
    return bytes;
}

SimHidPeer peerFrom(const json::Json& object) {
    SimHidPeer peer;
    QString name;
    if (json::read(object, "name", name)) peer.name = name.toUtf8();
    json::read(object, "nameLength", peer.nameLength);
    json::read(object, "type", peer.type);
    peer.unifiedBattery = bytesOf(object, "unifiedBattery");
    peer.batteryStatus = bytesOf(object, "batteryStatus");
    json::read(object, "silent", peer.silent);
    json::read(object, "emptySlot", peer.emptySlot);
    if (auto it = object.find("features"); it != object.end() && it->is_object()) {
        for (auto f = it->begin(); f != it->end(); ++f) {
            bool ok = false;
            const int id = QString::fromStdString(f.key()).toInt(&ok, 0);
            if (ok && f.value().is_number_integer()) peer.features[id] = f.value().get<int>();
        }
    }
    std::vector<QString> noise;
    json::readList(object, "noise", noise);
    for (const QString& hex : noise) peer.noise.push_back(QByteArray::fromHex(hex.toLatin1()));
    return peer;
}

void fillFeatures(SimHidPeer& peer) {
    if ((peer.name || peer.type) && !peer.features.count(0x0005)) peer.features[0x0005] = 3;
    if (peer.batteryStatus && !peer.features.count(0x1000)) peer.features[0x1000] = 6;
    if (peer.unifiedBattery && !peer.features.count(0x1004)) peer.features[0x1004] = 8;
}

QByteArray longReport(std::uint8_t device, std::uint8_t featureIndex, std::uint8_t function,
                      const QByteArray& data) {
    QByteArray report;
    report.append(char(0x11)).append(char(device)).append(char(featureIndex)).append(char(function));
    report.append(data.left(16));
    report.append(QByteArray(20 - report.size(), '\0'));
    return report;
}

QByteArray errorReport(std::uint8_t reportID, std::uint8_t device, std::uint8_t errorByte,
                       std::uint8_t featureIndex, std::uint8_t function, std::uint8_t code) {
    QByteArray report;
    report.append(char(reportID)).append(char(device)).append(char(errorByte));
    report.append(char(featureIndex)).append(char(function)).append(char(code));
    report.append(QByteArray((reportID == 0x10 ? 7 : 20) - report.size(), '\0'));
    return report;
}

// What a scripted device sends back for one request.
std::vector<QByteArray> respond(const SimHidServiceScript& script, const QByteArray& request) {
    std::vector<QByteArray> out;
    if (request.size() < 4 || std::uint8_t(request[0]) != 0x11) return out;
    const auto device = std::uint8_t(request[1]);
    const auto featureIndex = std::uint8_t(request[2]);
    const auto functionByte = std::uint8_t(request[3]);
    const int function = functionByte >> 4;
    auto param = [&](int i) { return request.size() > 4 + i ? std::uint8_t(request[4 + i]) : std::uint8_t(0); };

    auto found = script.peers.find(device);
    if (found == script.peers.end()) {
        // A receiver reports an unreachable slot; a direct device ignores other indexes.
        if (device != kDirectIndex) out.push_back(errorReport(0x10, device, 0x8F, featureIndex, functionByte, 0x08));
        return out;
    }
    const SimHidPeer& peer = found->second;
    if (peer.silent) return out;
    for (const QByteArray& n : peer.noise) out.push_back(n);
    if (peer.emptySlot) {
        out.push_back(errorReport(0x10, device, 0x8F, featureIndex, functionByte, 0x09));
        return out;
    }
    if (featureIndex == 0) {
        if (function != 0) {
            out.push_back(errorReport(0x11, device, 0xFF, featureIndex, functionByte, 0x07));
            return out;
        }
        const int featureID = (param(0) << 8) | param(1);
        auto it = peer.features.find(featureID);
        const int index = it == peer.features.end() ? 0 : it->second;
        out.push_back(longReport(device, featureIndex, functionByte, QByteArray(1, char(index))));
        return out;
    }
    std::optional<int> featureID;
    for (const auto& [id, index] : peer.features)
        if (index == featureIndex) featureID = id;
    std::optional<QByteArray> answer;
    if (featureID == 0x0005) {
        const QByteArray name = peer.name.value_or(QByteArray());
        if (function == 0) answer = QByteArray(1, char(peer.nameLength.value_or(int(name.size()))));
        if (function == 1) answer = name.mid(param(0), 16);
        if (function == 2 && peer.type) answer = QByteArray(1, char(*peer.type));
    } else if (featureID == 0x1004 && function == 1) {
        answer = peer.unifiedBattery;
    } else if (featureID == 0x1000 && function == 0) {
        answer = peer.batteryStatus;
    }
    if (answer) {
        out.push_back(longReport(device, featureIndex, functionByte, *answer));
    } else {
        out.push_back(errorReport(0x11, device, 0xFF, featureIndex, functionByte, 0x02));
    }
    return out;
}

} // namespace

class SimHidRegistry::Device final : public HidDevice {
public:
    Device(SimHidRegistry& registry, SimHidServiceScript script)
        : m_registry(registry), m_script(std::move(script)) {}
    ~Device() override { close(); }

    void setInputReportHandler(std::function<void(const QByteArray&)> handler) override {
        m_handler = std::move(handler);
    }

    bool sendOutputReport(std::uint8_t reportID, const QByteArray& report) override {
        std::lock_guard lock(m_registry.m_mutex);
        m_registry.m_sent.push_back(report);
        if (m_closed || m_script.sendFails || report.isEmpty() || std::uint8_t(report[0]) != reportID) return false;
        for (QByteArray& reply : respond(m_script, report)) m_pending.push_back(std::move(reply));
        return true;
    }

    void close() override {
        std::lock_guard lock(m_registry.m_mutex);
        if (m_closed) return;
        m_closed = true;
        m_pending.clear();
        auto& open = m_registry.m_open;
        open.erase(std::remove(open.begin(), open.end(), this), open.end());
    }

    SimHidRegistry& m_registry;
    SimHidServiceScript m_script;
    std::function<void(const QByteArray&)> m_handler;
    std::deque<QByteArray> m_pending;
    bool m_closed = false;
};

SimHidRegistry::SimHidRegistry(const nlohmann::json& section) {
    auto services = section.is_object() ? section.find("services") : section.end();
    if (!section.is_object() || services == section.end() || !services->is_array()) return;
    for (const auto& entry : *services) {
        if (!entry.is_object()) continue;
        SimHidServiceScript script;
        if (auto p = entry.find("properties"); p != entry.end()) script.properties = toVariant(*p).toMap();
        json::read(entry, "opens", script.opens);
        json::read(entry, "sendFails", script.sendFails);
        if (auto peers = entry.find("peers"); peers != entry.end() && peers->is_object()) {
            for (auto it = peers->begin(); it != peers->end(); ++it) {
                bool ok = false;
                const int index = QString::fromStdString(it.key()).toInt(&ok, 0);
                if (ok && it.value().is_object()) script.peers[index] = peerFrom(it.value());
            }
        }
        addService(std::move(script));
    }
}

void SimHidRegistry::addService(SimHidServiceScript script) {
    for (auto& [index, peer] : script.peers) fillFeatures(peer);
    std::lock_guard lock(m_mutex);
    m_scripts.push_back(std::move(script));
}

void SimHidRegistry::setListenAccessGranted(bool granted) {
    std::lock_guard lock(m_mutex);
    m_listenAccess = granted;
}

void SimHidRegistry::setListingFails(bool fails) {
    std::lock_guard lock(m_mutex);
    m_listingFails = fails;
}

void SimHidRegistry::setListenAccessCheck(std::function<bool()> check) {
    std::lock_guard lock(m_mutex);
    m_listenAccessCheck = std::move(check);
}

bool SimHidRegistry::listenAccessGranted() const {
    std::function<bool()> check;
    {
        std::lock_guard lock(m_mutex);
        if (!m_listenAccessCheck) return m_listenAccess;
        check = m_listenAccessCheck;
    }
    return check();
}

std::optional<std::vector<HidService>> SimHidRegistry::services() {
    std::lock_guard lock(m_mutex);
    if (m_listingFails) return std::nullopt;
    std::vector<HidService> out;
    for (std::size_t i = 0; i < m_scripts.size(); ++i) out.push_back({std::uint64_t(i + 1), m_scripts[i].properties});
    return out;
}

std::unique_ptr<HidDevice> SimHidRegistry::open(const HidService& service) {
    std::lock_guard lock(m_mutex);
    if (service.entryID == 0 || service.entryID > m_scripts.size()) return nullptr;
    const SimHidServiceScript& script = m_scripts[service.entryID - 1];
    if (!script.opens) return nullptr;
    auto device = std::make_unique<Device>(*this, script);
    m_open.push_back(device.get());
    return device;
}

double SimHidRegistry::now() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}

void SimHidRegistry::runLoop(double maxSeconds) {
    std::function<void(const QByteArray&)> handler;
    QByteArray report;
    {
        std::lock_guard lock(m_mutex);
        for (Device* device : m_open) {
            if (device->m_pending.empty()) continue;
            report = device->m_pending.front();
            device->m_pending.pop_front();
            handler = device->m_handler;
            break;
        }
        if (!handler) {
            m_now += std::max(0.0, maxSeconds);
            return;
        }
    }
    handler(report);
}

std::vector<QByteArray> SimHidRegistry::sentReports() const {
    std::lock_guard lock(m_mutex);
    return m_sent;
}

int SimHidRegistry::openDeviceCount() const {
    std::lock_guard lock(m_mutex);
    return int(m_open.size());
}

} // namespace vantrel
