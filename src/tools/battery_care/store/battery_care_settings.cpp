#include "tools/battery_care/store/battery_care_settings.h"

#include "kit/base/json.h"
#include "platform/core/user_defaults.h"

#include <QTimeZone>
#include <QVariant>
#include <cmath>

namespace vantrel {

namespace {

using Json = nlohmann::json;

// A whole number: an integer, or a float without a fraction.
std::optional<std::int64_t> wholeNumber(const Json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18) return std::int64_t(d);
    }
    return std::nullopt;
}

const Json* field(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

void readBool(const Json& o, const char* key, bool& out) {
    if (const Json* v = field(o, key); v && v->is_boolean()) out = v->get<bool>();
}
void readInt(const Json& o, const char* key, std::int64_t& out) {
    if (const Json* v = field(o, key))
        if (auto n = wholeNumber(*v)) out = *n;
}
void readDouble(const Json& o, const char* key, double& out) {
    if (const Json* v = field(o, key); v && v->is_number()) out = v->get<double>();
}
void readString(const Json& o, const char* key, QString& out) {
    if (const Json* v = field(o, key); v && v->is_string()) out = QString::fromStdString(v->get<std::string>());
}
std::optional<QStringList> stringArray(const Json& value) {
    if (!value.is_array()) return std::nullopt;
    QStringList out;
    for (const Json& e : value) {
        if (!e.is_string()) return std::nullopt;
        out.push_back(QString::fromStdString(e.get<std::string>()));
    }
    return out;
}

std::optional<BatterySchedule> decodeSchedule(const Json& o) {
    if (!o.is_object()) return std::nullopt;
    BatterySchedule s;
    const Json* id = field(o, "id");
    const Json* action = field(o, "action");
    const Json* days = field(o, "days");
    const Json* time = field(o, "time");
    const Json* limit = field(o, "limit");
    if (!id || !action || !days || !time || !limit || !id->is_string() || !action->is_string() || !days->is_array())
        return std::nullopt;
    s.id = QUuid::fromString(QString::fromStdString(id->get<std::string>()));
    if (s.id.isNull()) return std::nullopt;
    auto a = BatterySchedule::actionFromRaw(QString::fromStdString(action->get<std::string>()));
    if (!a) return std::nullopt;
    s.action = *a;
    s.days.clear();
    for (const Json& d : *days) {
        auto n = wholeNumber(d);
        if (!n) return std::nullopt;
        s.days.insert(int(*n));
    }
    auto t = wholeNumber(*time);
    auto l = wholeNumber(*limit);
    if (!t || !l) return std::nullopt;
    s.time = *t;
    s.limit = *l;
    if (const Json* last = field(o, "lastRun")) {
        if (!last->is_number()) return std::nullopt;
        s.lastRun = fromReferenceSeconds(last->get<double>());
    }
    return s;
}

Json encodeSchedule(const BatterySchedule& s) {
    Json days = Json::array();
    for (int d : s.days) days.push_back(d);
    Json o = {{"id", s.id.toString(QUuid::WithoutBraces).toUpper().toStdString()},
              {"action", BatterySchedule::rawValue(s.action).toStdString()},
              {"days", days},
              {"time", s.time},
              {"limit", s.limit}};
    if (s.lastRun) o["lastRun"] = toReferenceSeconds(*s.lastRun);
    return o;
}

template <class E>
std::optional<E> enumFromRaw(const QString& raw, std::initializer_list<E> all) {
    for (E e : all)
        if (rawValue(e) == raw) return e;
    return std::nullopt;
}

} // namespace

// --- schedule ---------------------------------------------------------------

bool BatterySchedule::operator==(const BatterySchedule& o) const {
    return id == o.id && action == o.action && days == o.days && time == o.time && limit == o.limit &&
           lastRun.has_value() == o.lastRun.has_value() && (!lastRun || *lastRun == *o.lastRun);
}

const std::vector<BatterySchedule::Action>& BatterySchedule::allActions() {
    static const std::vector<Action> all = {Action::topUp, Action::calibrate, Action::setLimit, Action::lowPowerOn,
                                            Action::lowPowerOff};
    return all;
}

QString BatterySchedule::rawValue(Action action) {
    switch (action) {
    case Action::topUp: return QStringLiteral("topUp");
    case Action::calibrate: return QStringLiteral("calibrate");
    case Action::setLimit: return QStringLiteral("setLimit");
    case Action::lowPowerOn: return QStringLiteral("lowPowerOn");
    case Action::lowPowerOff: return QStringLiteral("lowPowerOff");
    }
    return {};
}

std::optional<BatterySchedule::Action> BatterySchedule::actionFromRaw(const QString& raw) {
    for (Action a : allActions())
        if (rawValue(a) == raw) return a;
    return std::nullopt;
}

QString BatterySchedule::label(Action action) {
    switch (action) {
    case Action::topUp: return QStringLiteral("Top up to 100%");
    case Action::calibrate: return QStringLiteral("Calibrate");
    case Action::setLimit: return QStringLiteral("Set the limit to");
    case Action::lowPowerOn: return QStringLiteral("Turn on Low Power Mode");
    case Action::lowPowerOff: return QStringLiteral("Turn off Low Power Mode");
    }
    return {};
}

ChargeAction BatterySchedule::chargeAction(Action action) {
    switch (action) {
    case Action::topUp: return ChargeAction::topUp;
    case Action::calibrate: return ChargeAction::calibrate;
    case Action::setLimit: return ChargeAction::setLimit;
    case Action::lowPowerOn:
    case Action::lowPowerOff: return ChargeAction::powerModes;
    }
    return ChargeAction::powerModes;
}

bool BatterySchedule::isDue(const QDateTime& now, const QTimeZone& zone) const {
    const QDateTime local = now.toTimeZone(zone);
    const int weekday = local.date().dayOfWeek() % 7 + 1; // Qt: Monday 1 … Sunday 7
    if (!days.contains(weekday)) return false;
    if (local.time().hour() * 60 + local.time().minute() != time) return false;
    return !lastRun || lastRun->toTimeZone(zone).date() != local.date();
}

// --- settings ---------------------------------------------------------------

QString rawValue(BatteryCareSettings::LowBatteryGuard guard) {
    switch (guard) {
    case BatteryCareSettings::LowBatteryGuard::off: return QStringLiteral("off");
    case BatteryCareSettings::LowBatteryGuard::tell: return QStringLiteral("tell");
    case BatteryCareSettings::LowBatteryGuard::pause: return QStringLiteral("pause");
    }
    return {};
}

QString rawValue(MenuBarShows shows) {
    switch (shows) {
    case MenuBarShows::nothing: return QStringLiteral("nothing");
    case MenuBarShows::percent: return QStringLiteral("percent");
    case MenuBarShows::percentAndState: return QStringLiteral("percentAndState");
    }
    return {};
}

bool BatteryCareSettings::operator==(const BatteryCareSettings& o) const {
    return charge == o.charge && stayAwakeUntilLimit == o.stayAwakeUntilLimit && lowPowerOnBattery == o.lowPowerOnBattery &&
           lowPowerOnCharger == o.lowPowerOnCharger && highPowerOnCharger == o.highPowerOnCharger &&
           schedules == o.schedules && smartTopUp == o.smartTopUp && smartTopUpHours == o.smartTopUpHours &&
           tripWords == o.tripWords && alertLow == o.alertLow && alertLowPercent == o.alertLowPercent &&
           alertMinutes == o.alertMinutes && alertMinutesLeft == o.alertMinutesLeft && alertHot == o.alertHot &&
           alertHotTemperature == o.alertHotTemperature && alertWeakCharger == o.alertWeakCharger &&
           alertHealth == o.alertHealth && alertCalibration == o.alertCalibration && calibrationDays == o.calibrationDays &&
           agentKeepsAwake == o.agentKeepsAwake && agentFinishedAlert == o.agentFinishedAlert &&
           lowBatteryGuard == o.lowBatteryGuard && guardPercent == o.guardPercent &&
           agentPermissions == o.agentPermissions && favourites == o.favourites && menuBarShows == o.menuBarShows;
}

std::optional<QByteArray> BatteryCareSettings::encode() const {
    // nlohmann would write a non-finite number as null, which reads back as
    // the default: refuse instead, so the stored record stays.
    if (!std::isfinite(alertHotTemperature) || !std::isfinite(charge.heatLimit)) return std::nullopt;
    Json schedulesJson = Json::array();
    for (const auto& s : schedules) schedulesJson.push_back(encodeSchedule(s));
    Json permissions = Json::array();
    for (const auto& p : agentPermissions) permissions.push_back(p.toStdString());
    Json favs = Json::array();
    for (const auto& f : favourites) favs.push_back(f.toStdString());
    Json o = Json::object();
    o["charge"] = charge.toJson();
    o["stayAwakeUntilLimit"] = stayAwakeUntilLimit;
    o["lowPowerOnBattery"] = lowPowerOnBattery;
    o["lowPowerOnCharger"] = lowPowerOnCharger;
    o["highPowerOnCharger"] = highPowerOnCharger;
    o["schedules"] = schedulesJson;
    o["smartTopUp"] = smartTopUp;
    o["smartTopUpHours"] = smartTopUpHours;
    o["tripWords"] = tripWords.toStdString();
    o["alertLow"] = alertLow;
    o["alertLowPercent"] = alertLowPercent;
    o["alertMinutes"] = alertMinutes;
    o["alertMinutesLeft"] = alertMinutesLeft;
    o["alertHot"] = alertHot;
    o["alertHotTemperature"] = alertHotTemperature;
    o["alertWeakCharger"] = alertWeakCharger;
    o["alertHealth"] = alertHealth;
    o["alertCalibration"] = alertCalibration;
    o["calibrationDays"] = calibrationDays;
    o["agentKeepsAwake"] = agentKeepsAwake;
    o["agentFinishedAlert"] = agentFinishedAlert;
    o["lowBatteryGuard"] = rawValue(lowBatteryGuard).toStdString();
    o["guardPercent"] = guardPercent;
    o["agentPermissions"] = permissions;
    o["favourites"] = favs;
    o["menuBarShows"] = rawValue(menuBarShows).toStdString();
    try {
        return QByteArray::fromStdString(o.dump());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::optional<BatteryCareSettings> BatteryCareSettings::decode(const QByteArray& data) {
    const Json o = Json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (!o.is_object()) return std::nullopt;
    BatteryCareSettings s;
    if (const Json* c = field(o, "charge"))
        if (auto config = ChargeConfig::fromJson(*c)) s.charge = *config;
    readBool(o, "stayAwakeUntilLimit", s.stayAwakeUntilLimit);
    readBool(o, "lowPowerOnBattery", s.lowPowerOnBattery);
    readBool(o, "lowPowerOnCharger", s.lowPowerOnCharger);
    readBool(o, "highPowerOnCharger", s.highPowerOnCharger);
    if (const Json* list = field(o, "schedules"); list && list->is_array()) {
        std::vector<BatterySchedule> decoded;
        bool whole = true;
        for (const Json& e : *list) {
            auto one = decodeSchedule(e);
            if (!one) {
                whole = false;
                break;
            }
            decoded.push_back(*one);
        }
        if (whole) s.schedules = std::move(decoded);
    }
    readBool(o, "smartTopUp", s.smartTopUp);
    readInt(o, "smartTopUpHours", s.smartTopUpHours);
    readString(o, "tripWords", s.tripWords);
    readBool(o, "alertLow", s.alertLow);
    readInt(o, "alertLowPercent", s.alertLowPercent);
    readBool(o, "alertMinutes", s.alertMinutes);
    readInt(o, "alertMinutesLeft", s.alertMinutesLeft);
    readBool(o, "alertHot", s.alertHot);
    readDouble(o, "alertHotTemperature", s.alertHotTemperature);
    readBool(o, "alertWeakCharger", s.alertWeakCharger);
    readBool(o, "alertHealth", s.alertHealth);
    readBool(o, "alertCalibration", s.alertCalibration);
    readInt(o, "calibrationDays", s.calibrationDays);
    readBool(o, "agentKeepsAwake", s.agentKeepsAwake);
    readBool(o, "agentFinishedAlert", s.agentFinishedAlert);
    if (const Json* g = field(o, "lowBatteryGuard"); g && g->is_string()) {
        using G = LowBatteryGuard;
        if (auto v = enumFromRaw<G>(QString::fromStdString(g->get<std::string>()), {G::off, G::tell, G::pause}))
            s.lowBatteryGuard = *v;
    }
    readInt(o, "guardPercent", s.guardPercent);
    if (const Json* p = field(o, "agentPermissions"))
        if (auto list = stringArray(*p)) s.agentPermissions = std::set<QString>(list->begin(), list->end());
    if (const Json* f = field(o, "favourites"))
        if (auto list = stringArray(*f)) s.favourites = *list;
    if (const Json* m = field(o, "menuBarShows"); m && m->is_string()) {
        using M = MenuBarShows;
        if (auto v = enumFromRaw<M>(QString::fromStdString(m->get<std::string>()),
                                    {M::nothing, M::percent, M::percentAndState}))
            s.menuBarShows = *v;
    }
    return s;
}

BatteryCareSettings BatteryCareSettings::load(const UserDefaults& defaults) {
    const QVariant stored = defaults.value(QString::fromLatin1(kDefaultsKey));
    if (stored.typeId() != QMetaType::QByteArray) return {};
    return decode(stored.toByteArray()).value_or(BatteryCareSettings{});
}

void BatteryCareSettings::save(UserDefaults& defaults) const {
    if (auto data = encode()) defaults.setValue(QString::fromLatin1(kDefaultsKey), *data);
}

} // namespace vantrel
