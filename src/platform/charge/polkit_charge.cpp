#include "platform/charge/polkit_charge.h"

#include "kit/base/checked_file.h"
#include "platform/dbus/dbus_bus.h"
#include "shared/charge/charge_vocabulary.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace vantrel {

using Json = nlohmann::json;

namespace {

const QString kPolkit = QStringLiteral("org.freedesktop.PolicyKit1");
const QString kAuthorityPath = QStringLiteral("/org/freedesktop/PolicyKit1/Authority");
const QString kAuthority = QStringLiteral("org.freedesktop.PolicyKit1.Authority");
constexpr qint64 kDefinitionsLimit = 64 * 1024;

// Field 22 of /proc/<pid>/stat: polkit names a process by pid and start time,
// so a pid reused by another process never inherits an answer.
std::optional<quint64> startTimeOf(std::int64_t pid) {
    const auto stat = readOutsideFile(QStringLiteral("/proc/%1/stat").arg(pid), 4096);
    if (!stat) return std::nullopt;
    const QByteArray& text = stat.value();
    const int close = text.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // After the name, field 3 is the first; the start time is field 22.
    if (fields.size() < 20) return std::nullopt;
    bool ok = false;
    const quint64 start = fields[19].toULongLong(&ok);
    return ok ? std::optional(start) : std::nullopt;
}

// What a definition's rules ask of polkit for the person at the machine.
QString activeDefault(const Json& definition) {
    const auto rule = definition.find("rule");
    if (rule == definition.end() || !rule->is_array()) return QStringLiteral("no");
    bool keep = false;
    for (const auto& r : *rule) {
        if (!r.is_string()) continue;
        if (r == "authenticate-admin-nonshared") return QStringLiteral("auth_admin");
        if (r == "authenticate-admin-30") keep = true;
    }
    return keep ? QStringLiteral("auth_admin_keep") : QStringLiteral("no");
}

bool isAdministratorRight(const QString& right) {
    return right == rawValue(ChargeRight::admin) || right == QLatin1String("system.privilege.admin");
}

} // namespace

QString polkitActionId(const QString& right) {
    // The system-wide administrator right has no polkit action of its own.
    if (right == QLatin1String("system.privilege.admin")) return polkitActionId(rawValue(ChargeRight::admin));
    return right.toLower();
}

QByteArray polkitPolicy(const Json& definitions) {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE policyconfig PUBLIC \"-//freedesktop//DTD PolicyKit Policy Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/PolicyKit/1/policyconfig.dtd\">\n"
                     "<policyconfig>\n  <vendor>Vantrel</vendor>\n";
    if (definitions.is_object()) {
        for (const auto& [name, entry] : definitions.items()) {
            if (!entry.is_object()) continue;
            const QString prompt = QString::fromStdString(entry.value("prompt", std::string())).toHtmlEscaped();
            const QString id = polkitActionId(QString::fromStdString(name)).toHtmlEscaped();
            // Only the person at the machine, in the active session, is ever asked.
            out += QStringLiteral("  <action id=\"%1\">\n    <description>%2</description>\n    <message>%2</message>\n"
                                  "    <defaults>\n      <allow_any>no</allow_any>\n      <allow_inactive>no</allow_inactive>\n"
                                  "      <allow_active>%3</allow_active>\n    </defaults>\n  </action>\n")
                       .arg(id, prompt, activeDefault(entry.value("definition", Json::object())))
                       .toUtf8();
        }
    }
    out += "</policyconfig>\n";
    return out;
}

PolkitAnswer checkPolkit(DbusBus& bus, std::int64_t pid, std::uint32_t uid, const QString& action, bool interactive,
                         int timeoutMs) {
    const auto start = startTimeOf(pid);
    if (pid <= 0 || !start) return PolkitAnswer::notAuthorized;
    QDBusArgument subject;
    subject.beginStructure();
    subject << QStringLiteral("unix-process");
    subject.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>());
    subject.beginMapEntry();
    subject << QStringLiteral("pid") << QDBusVariant(QVariant::fromValue(quint32(pid)));
    subject.endMapEntry();
    subject.beginMapEntry();
    subject << QStringLiteral("start-time") << QDBusVariant(QVariant::fromValue(quint64(*start)));
    subject.endMapEntry();
    subject.beginMapEntry();
    subject << QStringLiteral("uid") << QDBusVariant(QVariant::fromValue(qint32(uid)));
    subject.endMapEntry();
    subject.endMap();
    subject.endStructure();
    QDBusArgument details;
    details.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    details.endMap();
    const quint32 flags = interactive ? 1u : 0u; // AllowUserInteraction
    const auto reply = bus.call({kPolkit, kAuthorityPath, kAuthority, QStringLiteral("CheckAuthorization"),
                                 {QVariant::fromValue(subject), action, QVariant::fromValue(details), flags, QString()},
                                 timeoutMs});
    if (!reply || reply->isEmpty() || !reply->first().canConvert<QDBusArgument>()) return PolkitAnswer::unavailable;
    const QDBusArgument result = reply->first().value<QDBusArgument>();
    bool authorized = false;
    bool challenge = false;
    QMap<QString, QString> resultDetails;
    result.beginStructure();
    result >> authorized >> challenge;
    result.beginMap();
    while (!result.atEnd()) {
        QString key;
        QString value;
        result.beginMapEntry();
        result >> key >> value;
        result.endMapEntry();
        resultDetails.insert(key, value);
    }
    result.endMap();
    result.endStructure();
    if (authorized) return PolkitAnswer::authorized;
    if (resultDetails.value(QStringLiteral("polkit.dismissed")) == QLatin1String("true")) return PolkitAnswer::dismissed;
    return PolkitAnswer::notAuthorized;
}

PolkitChargeAuthority::PolkitChargeAuthority(std::shared_ptr<DbusBus> systemBus, QString definitionsFile, QString policyFile)
    : m_bus(std::move(systemBus)), m_definitions(std::move(definitionsFile)), m_policy(std::move(policyFile)) {}

Json PolkitChargeAuthority::readAll() const {
    const auto bytes = readOutsideFile(m_definitions, kDefinitionsLimit);
    if (!bytes) return Json::object();
    Json all = Json::parse(bytes.value().constData(), bytes.value().constData() + bytes.value().size(), nullptr, false);
    return all.is_object() ? all : Json::object();
}

bool PolkitChargeAuthority::writeAll(const Json& all) {
    auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(bytes);
        return file.commit();
    };
    // The definitions are ours alone; polkitd reads the policy as any user.
    if (!write(m_definitions, QByteArray::fromStdString(all.dump()))) return false;
    QFile::setPermissions(m_definitions, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (all.empty()) return !QFile::exists(m_policy) || QFile::remove(m_policy);
    if (!write(m_policy, polkitPolicy(all))) return false;
    QFile::setPermissions(m_policy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}

std::optional<Json> PolkitChargeAuthority::definition(const QString& right) const {
    const Json all = readAll();
    const auto entry = all.find(right.toStdString());
    if (entry == all.end() || !entry->is_object() || !entry->contains("definition")) return std::nullopt;
    return entry->at("definition");
}

bool PolkitChargeAuthority::setDefinition(const QString& right, const Json& definition, const QString& prompt) {
    Json all = readAll();
    all[right.toStdString()] = Json{{"definition", definition}, {"prompt", prompt.toStdString()}};
    return writeAll(all);
}

void PolkitChargeAuthority::removeDefinition(const QString& right) {
    Json all = readAll();
    all.erase(right.toStdString());
    writeAll(all);
}

bool PolkitChargeAuthority::holds(const QByteArray& form, const QString& right, std::int64_t peerPid, std::uint32_t peerUid) {
    if (form.size() != 32 || !definition(right)) return false;
    const bool ask = isAdministratorRight(right);
    return checkPolkit(*m_bus, peerPid, peerUid, polkitActionId(right), ask, ask ? kAskingCheckMs : kSilentCheckMs) ==
           PolkitAnswer::authorized;
}

std::optional<QByteArray> PolkitChargeAuthorizations::create() {
    QByteArray form(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(form.data()), 8);
    return form;
}

ChargeAuthorizations::Answer PolkitChargeAuthorizations::extend(const QByteArray& form, const QString& right, const QString&) {
    if (form.size() != 32) return Answer::denied;
    // The helper asks for its administrator right itself: polkit never keeps
    // that answer, so asking here would only ask twice.
    if (right == rawValue(ChargeRight::admin)) return Answer::granted;
    if (!m_bus) m_bus = DbusBus::connect(m_address);
    if (!m_bus) return Answer::denied;
    switch (checkPolkit(*m_bus, ::getpid(), ::getuid(), polkitActionId(right), true, PolkitChargeAuthority::kAskingCheckMs)) {
    case PolkitAnswer::authorized: return Answer::granted;
    case PolkitAnswer::dismissed: return Answer::cancelled;
    case PolkitAnswer::notAuthorized:
    case PolkitAnswer::unavailable: break;
    }
    return Answer::denied;
}

void PolkitChargeAuthorizations::release(const QByteArray&, bool) {
    // polkit forgets a kept answer by itself when its time runs out or the
    // process ends; there is nothing of ours to free.
}

} // namespace vantrel
