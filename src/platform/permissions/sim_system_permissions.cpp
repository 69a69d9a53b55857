#include "platform/permissions/sim_system_permissions.h"

#include "kit/base/json.h"

namespace vantrel {

namespace {

using Kind = SimSystemPermissions::Kind;

QString kindName(Kind kind) {
    switch (kind) {
    case Kind::accessibility: return QStringLiteral("accessibility");
    case Kind::screenRecording: return QStringLiteral("screenRecording");
    case Kind::inputMonitoring: return QStringLiteral("inputMonitoring");
    case Kind::systemAudio: return QStringLiteral("systemAudio");
    case Kind::calendar: return QStringLiteral("calendar");
    case Kind::reminders: return QStringLiteral("reminders");
    case Kind::microphone: return QStringLiteral("microphone");
    case Kind::camera: return QStringLiteral("camera");
    case Kind::speech: return QStringLiteral("speech");
    }
    return {};
}

constexpr Kind kAllKinds[] = {Kind::accessibility, Kind::screenRecording, Kind::inputMonitoring,
                              Kind::systemAudio,   Kind::calendar,        Kind::reminders,
                              Kind::microphone,    Kind::camera,          Kind::speech};

std::optional<PrivacyService> serviceOf(Kind kind) {
    switch (kind) {
    case Kind::calendar: return PrivacyService::events;
    case Kind::reminders: return PrivacyService::reminders;
    case Kind::microphone: return PrivacyService::microphone;
    case Kind::camera: return PrivacyService::camera;
    case Kind::speech: return PrivacyService::speechRecognition;
    default: return std::nullopt;
    }
}

Kind kindOf(PrivacyService service) {
    switch (service) {
    case PrivacyService::events: return Kind::calendar;
    case PrivacyService::reminders: return Kind::reminders;
    case PrivacyService::microphone: return Kind::microphone;
    case PrivacyService::camera: return Kind::camera;
    case PrivacyService::speechRecognition: return Kind::speech;
    }
    return Kind::calendar;
}

} // namespace

std::unique_ptr<SimSystemPermissions> SimSystemPermissions::fromScenario(const nlohmann::json& section) {
    auto sim = std::make_unique<SimSystemPermissions>();
    if (!section.is_object()) return sim;
    for (Kind kind : kAllKinds) {
        QString value;
        if (!json::read(section, kindName(kind).toStdString(), value)) continue;
        if (auto service = serviceOf(kind)) {
            static const std::map<QString, AuthorizationStatus> statuses{
                {QStringLiteral("notAsked"), AuthorizationStatus::notDetermined},
                {QStringLiteral("restricted"), AuthorizationStatus::restricted},
                {QStringLiteral("denied"), AuthorizationStatus::denied},
                {QStringLiteral("allowed"), AuthorizationStatus::authorized},
                {QStringLiteral("writeOnly"), AuthorizationStatus::writeOnly},
            };
            if (auto it = statuses.find(value); it != statuses.end()) sim->setStatus(*service, it->second);
        } else if (kind == Kind::systemAudio) {
            if (value == u"allowed") sim->setSystemAudio(SystemAudioAccess::granted);
            else if (value == u"denied") sim->setSystemAudio(SystemAudioAccess::denied);
            else if (value == u"notAsked") sim->setSystemAudio(SystemAudioAccess::notAsked);
        } else if (value == u"allowed" || value == u"denied" || value == u"notAsked") {
            sim->setAllowed(kind, value == u"allowed");
            sim->relaunch(); // the scenario is the state the app starts in
        }
    }
    QString helper;
    if (json::read(section, "batteryHelper", helper)) {
        if (helper == u"notInstalled") sim->setBatteryHelperInstallState(BatteryHelperInstallState::notInstalled);
        else if (helper == u"needsApproval") sim->setBatteryHelperInstallState(BatteryHelperInstallState::needsApproval);
        else if (helper == u"installed") sim->setBatteryHelperInstallState(BatteryHelperInstallState::installed);
        else if (helper == u"needsUpdate") sim->setBatteryHelperInstallState(BatteryHelperInstallState::needsUpdate);
    }
    bool audioRequest = true;
    if (json::read(section, "systemAudioRequest", audioRequest)) sim->setSystemAudioRequestAvailable(audioRequest);
    return sim;
}

bool SimSystemPermissions::isAccessibilityTrusted() const {
    std::lock_guard lock(m_mutex);
    return m_trusted;
}

bool SimSystemPermissions::preflightScreenCapture() const {
    std::lock_guard lock(m_mutex);
    return m_screenCapture.effective;
}

bool SimSystemPermissions::preflightListenEvent() const {
    std::lock_guard lock(m_mutex);
    return m_listenEvent.effective;
}

SystemAudioAccess SimSystemPermissions::systemAudioAccess() const {
    std::lock_guard lock(m_mutex);
    return m_audio;
}

int SimSystemPermissions::authorizationStatus(PrivacyService service) const {
    std::lock_guard lock(m_mutex);
    auto it = m_statuses.find(service);
    return static_cast<int>(it == m_statuses.end() ? AuthorizationStatus::notDetermined : it->second);
}

BatteryHelperInstallState SimSystemPermissions::batteryHelperInstallState() const {
    if (m_helperSource)
        if (const auto state = m_helperSource()) return *state;
    std::lock_guard lock(m_mutex);
    return m_helper;
}

std::optional<bool> SimSystemPermissions::takeAnswer(Kind kind) {
    m_requests << kindName(kind);
    auto it = m_scripted.find(kind);
    if (it == m_scripted.end()) return std::nullopt;
    bool answer = it->second;
    m_scripted.erase(it);
    return answer;
}

void SimSystemPermissions::requestPostEventAccess() {
    std::lock_guard lock(m_mutex);
    if (takeAnswer(Kind::accessibility).value_or(false)) m_trusted = true;
}

bool SimSystemPermissions::requestScreenCaptureAccess() {
    std::lock_guard lock(m_mutex);
    if (takeAnswer(Kind::screenRecording).value_or(false)) m_screenCapture.recorded = true;
    return m_screenCapture.effective;
}

bool SimSystemPermissions::requestListenEventAccess() {
    std::lock_guard lock(m_mutex);
    if (takeAnswer(Kind::inputMonitoring).value_or(false)) m_listenEvent.recorded = true;
    return m_listenEvent.effective;
}

bool SimSystemPermissions::requestSystemAudioAccess(std::function<void()> done) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_audioRequestAvailable) return false;
        bool allow = takeAnswer(Kind::systemAudio).value_or(false);
        if (m_audio == SystemAudioAccess::notAsked)
            m_audio = allow ? SystemAudioAccess::granted : SystemAudioAccess::denied;
    }
    if (done) done();
    return true;
}

void SimSystemPermissions::requestAccess(PrivacyService service, std::function<void(bool)> done) {
    bool granted = false;
    {
        std::lock_guard lock(m_mutex);
        bool allow = takeAnswer(kindOf(service)).value_or(false);
        auto& status = m_statuses.try_emplace(service, AuthorizationStatus::notDetermined).first->second;
        if (status == AuthorizationStatus::notDetermined)
            status = allow ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
        granted = status == AuthorizationStatus::authorized;
    }
    if (done) done(granted);
}

void SimSystemPermissions::openSettingsPane(const QUrl& url) {
    std::lock_guard lock(m_mutex);
    m_panes << url;
}

void SimSystemPermissions::setAllowed(Kind kind, bool allowed) {
    if (auto service = serviceOf(kind)) {
        setStatus(*service, allowed ? AuthorizationStatus::authorized : AuthorizationStatus::denied);
        return;
    }
    std::lock_guard lock(m_mutex);
    switch (kind) {
    case Kind::accessibility: m_trusted = allowed; break;
    case Kind::screenRecording: m_screenCapture.recorded = allowed; break;
    case Kind::inputMonitoring: m_listenEvent.recorded = allowed; break;
    case Kind::systemAudio: m_audio = allowed ? SystemAudioAccess::granted : SystemAudioAccess::denied; break;
    default: break;
    }
}

void SimSystemPermissions::setStatus(PrivacyService service, AuthorizationStatus status) {
    std::lock_guard lock(m_mutex);
    m_statuses[service] = status;
}

void SimSystemPermissions::setSystemAudio(SystemAudioAccess access) {
    std::lock_guard lock(m_mutex);
    m_audio = access;
}

void SimSystemPermissions::setSystemAudioRequestAvailable(bool available) {
    std::lock_guard lock(m_mutex);
    m_audioRequestAvailable = available;
}

void SimSystemPermissions::setBatteryHelperInstallState(BatteryHelperInstallState state) {
    std::lock_guard lock(m_mutex);
    m_helper = state;
}

void SimSystemPermissions::scriptNextAnswer(Kind kind, bool allow) {
    std::lock_guard lock(m_mutex);
    m_scripted[kind] = allow;
}

void SimSystemPermissions::relaunch() {
    std::lock_guard lock(m_mutex);
    m_screenCapture.effective = m_screenCapture.recorded;
    m_listenEvent.effective = m_listenEvent.recorded;
}

QList<QUrl> SimSystemPermissions::openedPanes() const {
    std::lock_guard lock(m_mutex);
    return m_panes;
}

QStringList SimSystemPermissions::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

} // namespace vantrel
