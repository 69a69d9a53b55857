#include "platform/capture/sim_screen_capture.h"

#include "kit/base/main_loop.h"
#include "platform/displays/display_server.h"
#include "platform/windows/window_server.h"

#include <QPainter>
#include <cmath>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

std::optional<QColor> colourAt(const nlohmann::json& j, const char* key) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_string())
        return std::nullopt;
    const QColor c(QString::fromStdString(j[key].get<std::string>()));
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

// The P3 numbers of an sRGB colour, for scenarios that give only one.
QColor asDisplayP3(const QColor& srgb) {
    auto decode = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    auto encode = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    };
    const double r = decode(srgb.redF()), g = decode(srgb.greenF()), b = decode(srgb.blueF());
    return QColor::fromRgbF(float(encode(0.8224621 * r + 0.1775380 * g)), float(encode(0.0331941 * r + 0.9668058 * g)),
                            float(encode(0.0170827 * r + 0.0723974 * g + 0.9105199 * b)));
}

} // namespace

SimScreenCapture::SimScreenCapture(MainLoop& loop, DisplayServer& displays, WindowServer* windows,
                                   const nlohmann::json& scenario)
    : m_loop(loop), m_displays(displays), m_windows(windows) {
    if (!scenario.is_object())
        return;
    if (scenario.contains("displays") && scenario["displays"].is_array()) {
        for (const auto& d : scenario["displays"]) {
            if (!d.is_object() || !d.contains("id") || !d["id"].is_number_unsigned())
                continue;
            DisplayLook look;
            look.desktop.srgb = colourAt(d, "desktop").value_or(QColor(0, 0, 0));
            look.desktop.p3 = colourAt(d, "desktopP3");
            look.wideGamut = d.value("wideGamut", false);
            if (d.contains("colorSpace") && d["colorSpace"].is_string())
                look.colorSpace = QString::fromStdString(d["colorSpace"].get<std::string>());
            m_looks[d["id"].get<std::uint32_t>()] = look;
        }
    }
    if (scenario.contains("apps") && scenario["apps"].is_array()) {
        for (const auto& app : scenario["apps"]) {
            if (!app.is_object() || !app.contains("windows") || !app["windows"].is_array())
                continue;
            for (const auto& w : app["windows"]) {
                const auto fill = colourAt(w, "fill");
                if (fill && w.contains("number") && w["number"].is_number_unsigned())
                    m_fills[w["number"].get<std::uint32_t>()] = {*fill, colourAt(w, "fillP3")};
            }
        }
    }
    if (scenario.contains("screenCapture") && scenario["screenCapture"].is_object()) {
        const auto& s = scenario["screenCapture"];
        m_fails = s.value("fails", false);
        m_wideFails = s.value("wideFails", false);
        m_delay = s.value("delay", 0.0);
    }
}

SimScreenCapture::~SimScreenCapture() = default;

void SimScreenCapture::deliver(std::function<void()> work) {
    std::weak_ptr<int> alive = m_alive;
    auto guarded = [alive, work = std::move(work)] {
        if (alive.lock())
            work();
    };
    if (m_delay > 0)
        m_loop.after(m_delay, std::move(guarded));
    else
        m_loop.post(std::move(guarded));
}

void SimScreenCapture::shareableContent(std::function<void(Result<ShareableContent, CaptureError>)> done) {
    if (m_fails) {
        deliver([done = std::move(done)] {
            done(fail(CaptureError{QStringLiteral("The user declined screen capture for this app.")}));
        });
        return;
    }
    ShareableContent content;
    for (const DisplayInfo& d : m_displays.displays()) {
        const auto look = m_looks.find(d.id);
        ShareableDisplay s{d.id, d.bounds, d.scale, false, std::nullopt};
        if (look != m_looks.end()) {
            s.wideGamut = look->second.wideGamut;
            s.colorSpace = look->second.colorSpace;
        }
        content.displays.push_back(s);
    }
    if (m_windows)
        for (const WindowInfo& w : m_windows->windowList())
            if (w.onScreen)
                content.windows.push_back({w.number});
    deliver([done = std::move(done), content] { done(content); });
}

void SimScreenCapture::captureStill(std::uint32_t displayId, const std::set<std::uint32_t>& leavingOut,
                                    const CaptureConfiguration& configuration,
                                    std::function<void(Result<QImage, CaptureError>)> done) {
    const bool wide = configuration.space == CaptureConfiguration::Space::displayP3;
    std::optional<DisplayInfo> display;
    for (const DisplayInfo& d : m_displays.displays())
        if (d.id == displayId)
            display = d;
    if (!display || (wide && m_wideFails)) {
        const QString message = display ? QStringLiteral("The Display P3 capture failed.") : QStringLiteral("The display is gone.");
        deliver([done = std::move(done), message] { done(fail(CaptureError{message})); });
        return;
    }
    ++m_stills;
    auto paintOf = [wide](const Paint& p) { return wide ? p.p3.value_or(asDisplayP3(p.srgb)) : p.srgb; };
    QImage image(std::max(1, configuration.width), std::max(1, configuration.height), QImage::Format_ARGB32);
    const auto look = m_looks.find(displayId);
    image.fill(look != m_looks.end() ? paintOf(look->second.desktop) : QColor(0, 0, 0));
    if (m_windows) {
        const double sx = image.width() / std::max(1.0, display->bounds.width());
        const double sy = image.height() / std::max(1.0, display->bounds.height());
        QPainter painter(&image);
        const auto list = m_windows->windowList();
        for (auto w = list.rbegin(); w != list.rend(); ++w) {
            const auto fill = m_fills.find(w->number);
            if (!w->onScreen || leavingOut.count(w->number) || fill == m_fills.end())
                continue;
            const QRectF local = w->bounds.intersected(display->bounds).translated(-display->bounds.topLeft());
            if (local.isEmpty())
                continue;
            painter.fillRect(QRectF(local.x() * sx, local.y() * sy, local.width() * sx, local.height() * sy),
                             paintOf(fill->second));
        }
    }
    deliver([done = std::move(done), image] { done(image); });
}

void SimScreenCapture::setDesktop(std::uint32_t displayId, QColor srgb, std::optional<QColor> p3) {
    m_looks[displayId].desktop = {srgb, p3};
}

void SimScreenCapture::setWideGamut(std::uint32_t displayId, bool wide) { m_looks[displayId].wideGamut = wide; }

void SimScreenCapture::setWindowFill(std::uint32_t windowNumber, QColor srgb, std::optional<QColor> p3) {
    m_fills[windowNumber] = {srgb, p3};
}

} // namespace vantrel
