#include "tools/battery_care/store/battery_history.h"

#include "kit/base/checked_file.h"
#include "kit/base/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

using Ordered = nlohmann::ordered_json;
using Json = nlohmann::json;

// Larger than 1,500 days can ever be; a bigger file is not ours.
constexpr qint64 kReadLimit = 16 * 1024 * 1024;

QDateTime startOfDay(const QDateTime& now, const QTimeZone& zone) {
    const QDate day = now.toTimeZone(zone).date();
    return day.startOfDay(zone);
}

template <class T>
void keepMin(std::optional<T>& field, T value) {
    field = field ? std::min(*field, value) : value;
}
template <class T>
void keepMax(std::optional<T>& field, T value) {
    field = field ? std::max(*field, value) : value;
}

bool readNumber(const Json& o, const char* key, double& out) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return false;
    out = it->get<double>();
    return std::isfinite(out);
}

bool readInt(const Json& o, const char* key, int& out) {
    double d = 0;
    if (!readNumber(o, key, d) || d != std::trunc(d) || std::fabs(d) > 2e9) return false;
    out = int(d);
    return true;
}

// Absent or null is fine; anything else must be a number.
bool readOptional(const Json& o, const char* key, std::optional<double>& out) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return true;
    double d = 0;
    if (!readNumber(o, key, d)) return false;
    out = d;
    return true;
}

void writeOptional(Ordered& o, const char* key, const std::optional<double>& value) {
    if (value && std::isfinite(*value)) o[key] = *value;
}

double finite(double value) { return std::isfinite(value) ? value : 0.0; }

} // namespace

void BatteryHistory::record(const BatteryState& r, const QDateTime& now, const QTimeZone& zone) {
    const QDateTime day = startOfDay(now, zone);
    // Only the last day is compared: a clock set back appends another entry.
    if (days.empty() || days.back().date != day) {
        BatteryDay fresh;
        fresh.date = day;
        days.push_back(fresh);
        if (days.size() > std::size_t(kMaxDays)) days.erase(days.begin(), days.end() - kMaxDays);
    }
    BatteryDay& d = days.back();
    d.health = r.designCapacity > 0 ? std::min(double(r.maxCapacity) / double(r.designCapacity), 1.0) : 1.0;
    d.maxCapacity = r.maxCapacity;
    d.cycles = r.cycleCount;
    if (r.temperature && std::isfinite(*r.temperature)) {
        const double t = *r.temperature;
        keepMin(d.minTemperature, t);
        keepMax(d.maxTemperature, t);
        d.temperatureTotal += t;
        d.temperatureSamples += 1;
    }
    if (r.voltage > 0 && std::isfinite(r.voltage)) {
        keepMin(d.minVoltage, r.voltage);
        keepMax(d.maxVoltage, r.voltage);
    }
    const double w = r.voltage * double(r.amperage) / 1000.0;
    if (std::isfinite(w)) {
        d.maxChargeWatts = std::max(d.maxChargeWatts, w);
        d.maxDrainWatts = std::max(d.maxDrainWatts, -w);
    }
    if (!r.isPluggedIn) d.minutesOnBattery += 1;
}

std::optional<BatteryHistory::Lifetime> BatteryHistory::lifetime() const {
    if (days.empty()) return std::nullopt;
    Lifetime l;
    l.since = days.front().date;
    double total = 0;
    long long samples = 0, minutes = 0;
    for (const BatteryDay& d : days) {
        if (d.minTemperature) keepMin(l.minTemperature, *d.minTemperature);
        if (d.maxTemperature) keepMax(l.maxTemperature, *d.maxTemperature);
        if (d.minVoltage) keepMin(l.minVoltage, *d.minVoltage);
        if (d.maxVoltage) keepMax(l.maxVoltage, *d.maxVoltage);
        l.maxChargeWatts = std::max(l.maxChargeWatts, d.maxChargeWatts);
        l.maxDrainWatts = std::max(l.maxDrainWatts, d.maxDrainWatts);
        total += d.temperatureTotal;
        samples += d.temperatureSamples;
        minutes += d.minutesOnBattery;
    }
    if (samples > 0) l.averageTemperature = total / double(samples);
    l.hoursOnBattery = double(minutes) / 60.0;
    return l;
}

std::optional<QDateTime> BatteryHistory::healthForecast(const QDateTime& now) const {
    if (days.empty()) return std::nullopt;
    const std::size_t count = std::min<std::size_t>(days.size(), 365);
    const auto begin = days.end() - std::ptrdiff_t(count);
    const QDateTime first = begin->date;
    const QDateTime last = days.back().date;
    if (double(first.msecsTo(last)) / 1000.0 <= 21 * 86400.0) return std::nullopt;
    std::vector<double> xs;
    xs.reserve(count);
    double meanX = 0, meanY = 0;
    for (auto it = begin; it != days.end(); ++it) {
        xs.push_back(double(first.msecsTo(it->date)) / 1000.0 / 86400.0);
        meanX += xs.back();
        meanY += it->health;
    }
    meanX /= double(count);
    meanY /= double(count);
    double sxy = 0, sxx = 0;
    std::size_t i = 0;
    for (auto it = begin; it != days.end(); ++it, ++i) {
        sxy += (it->health - meanY) * (xs[i] - meanX);
        sxx += (xs[i] - meanX) * (xs[i] - meanX);
    }
    if (!(sxx > 0)) return std::nullopt;
    const double slope = sxy / sxx;
    if (!(slope < -0.00001)) return std::nullopt;
    const double crossing = (meanX * slope - meanY + 0.8) / slope;
    if (!std::isfinite(crossing)) return std::nullopt;
    if (crossing > xs.back()) return first.addMSecs(qint64(std::llround(crossing * 86400.0 * 1000.0)));
    return now;
}

QByteArray BatteryHistory::encode() const {
    Ordered list = Ordered::array();
    for (const BatteryDay& d : days) {
        Ordered o = Ordered::object();
        o["date"] = toReferenceSeconds(d.date);
        o["health"] = finite(d.health);
        o["maxCapacity"] = d.maxCapacity;
        o["cycles"] = d.cycles;
        writeOptional(o, "minTemperature", d.minTemperature);
        writeOptional(o, "maxTemperature", d.maxTemperature);
        o["temperatureTotal"] = finite(d.temperatureTotal);
        o["temperatureSamples"] = d.temperatureSamples;
        writeOptional(o, "minVoltage", d.minVoltage);
        writeOptional(o, "maxVoltage", d.maxVoltage);
        o["maxChargeWatts"] = finite(d.maxChargeWatts);
        o["maxDrainWatts"] = finite(d.maxDrainWatts);
        o["minutesOnBattery"] = d.minutesOnBattery;
        list.push_back(std::move(o));
    }
    Ordered root = Ordered::object();
    root["days"] = std::move(list);
    return QByteArray::fromStdString(root.dump());
}

std::optional<BatteryHistory> BatteryHistory::decode(const QByteArray& text) {
    const Json root = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (!root.is_object()) return std::nullopt;
    const auto list = root.find("days");
    if (list == root.end() || !list->is_array()) return std::nullopt;
    BatteryHistory h;
    h.days.reserve(list->size());
    for (const Json& o : *list) {
        if (!o.is_object()) return std::nullopt;
        BatteryDay d;
        double date = 0;
        const bool ok = readNumber(o, "date", date) && readNumber(o, "health", d.health) &&
                        readInt(o, "maxCapacity", d.maxCapacity) && readInt(o, "cycles", d.cycles) &&
                        readNumber(o, "temperatureTotal", d.temperatureTotal) &&
                        readInt(o, "temperatureSamples", d.temperatureSamples) &&
                        readNumber(o, "maxChargeWatts", d.maxChargeWatts) &&
                        readNumber(o, "maxDrainWatts", d.maxDrainWatts) &&
                        readInt(o, "minutesOnBattery", d.minutesOnBattery) &&
                        readOptional(o, "minTemperature", d.minTemperature) &&
                        readOptional(o, "maxTemperature", d.maxTemperature) &&
                        readOptional(o, "minVoltage", d.minVoltage) && readOptional(o, "maxVoltage", d.maxVoltage);
        if (!ok) return std::nullopt;
        d.date = fromReferenceSeconds(date);
        h.days.push_back(std::move(d));
    }
    // A hand-edited file may hold more than we keep.
    if (h.days.size() > std::size_t(kMaxDays)) h.days.erase(h.days.begin(), h.days.end() - kMaxDays);
    return h;
}

QString BatteryHistory::fileURL(const QString& supportFolder) {
    QDir().mkpath(supportFolder);
    return supportFolder + QLatin1Char('/') + QLatin1String(kFileName);
}

BatteryHistory BatteryHistory::load(const QString& supportFolder, const QDateTime& now, QString* setAside) {
    if (supportFolder.isEmpty()) return {};
    const QString path = supportFolder + QLatin1Char('/') + QLatin1String(kFileName);
    const auto bytes = readOutsideFile(path, kReadLimit);
    if (bytes) {
        if (std::optional<BatteryHistory> h = decode(bytes.value())) return std::move(*h);
    } else if (bytes.error().problem == OutsideFileProblem::missing || bytes.error().problem == OutsideFileProblem::isFolder) {
        return {};
    }
    // Kept aside, so the next save doesn't erase days that may still be read by hand.
    const QString aside = unreadableCopyPath(path, now);
    if (QFile::rename(path, aside) && setAside) *setAside = aside;
    return {};
}

bool BatteryHistory::save(const QString& supportFolder) const {
    if (supportFolder.isEmpty()) return false;
    QSaveFile file(fileURL(supportFolder));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(encode());
    return file.commit();
}

} // namespace vantrel
