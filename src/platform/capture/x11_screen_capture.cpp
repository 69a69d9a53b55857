#include "platform/capture/x11_screen_capture.h"

#include "kit/base/main_loop.h"
#include "platform/displays/display_server.h"
#include "platform/x11/x11_connection.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vantrel {

X11ScreenCapture::X11ScreenCapture(MainLoop& loop, X11Connection& connection, DisplayServer& displays)
    : m_loop(loop), m_connection(connection), m_displays(displays) {}

X11ScreenCapture::~X11ScreenCapture() = default;

void X11ScreenCapture::shareableContent(std::function<void(Result<ShareableContent, CaptureError>)> done) {
    ShareableContent content;
    for (const DisplayInfo& d : m_displays.displays())
        content.displays.push_back({d.id, d.bounds, d.scale, false, std::nullopt});
    std::weak_ptr<int> alive = m_alive;
    m_loop.post([alive, done = std::move(done), content] {
        if (alive.lock())
            done(content);
    });
}

void X11ScreenCapture::captureStill(std::uint32_t displayId, const std::set<std::uint32_t>&,
                                    const CaptureConfiguration& configuration,
                                    std::function<void(Result<QImage, CaptureError>)> done) {
    auto result = configuration.space == CaptureConfiguration::Space::sRGB
                      ? grab(displayId, configuration)
                      : Result<QImage, CaptureError>(fail(CaptureError{QStringLiteral("X11 has no Display P3 capture.")}));
    std::weak_ptr<int> alive = m_alive;
    m_loop.post([alive, done = std::move(done), result = std::move(result)]() mutable {
        if (alive.lock())
            done(std::move(result));
    });
}

Result<QImage, CaptureError> X11ScreenCapture::grab(std::uint32_t displayId, const CaptureConfiguration& configuration) {
    std::optional<DisplayInfo> display;
    for (const DisplayInfo& d : m_displays.displays())
        if (d.id == displayId)
            display = d;
    if (!display)
        return fail(CaptureError{QStringLiteral("The display is gone.")});
    xcb_connection_t* c = m_connection.xcb();
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (m_connection.screen()->root_depth < 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return fail(CaptureError{QStringLiteral("The X server's pixel format isn't one Vantrel reads.")});
    // Global coordinates are root coordinates less the primary monitor's origin; X11 counts pixels.
    const QPoint origin = m_connection.primaryOrigin();
    const QRect area = display->bounds.toAlignedRect().translated(origin);
    const QRect rootArea(0, 0, m_connection.screen()->width_in_pixels, m_connection.screen()->height_in_pixels);
    const QRect readable = area.intersected(rootArea);
    if (readable.isEmpty())
        return fail(CaptureError{QStringLiteral("The display lies outside the screen.")});
    xcb_generic_error_t* error = nullptr;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection.root(), static_cast<std::int16_t>(readable.x()),
                      static_cast<std::int16_t>(readable.y()), static_cast<std::uint16_t>(readable.width()),
                      static_cast<std::uint16_t>(readable.height()), ~0u),
        &error);
    if (!reply) {
        std::free(error);
        return fail(CaptureError{QStringLiteral("The X server refused to read the screen.")});
    }
    const int length = xcb_get_image_data_length(reply);
    const std::uint8_t* data = xcb_get_image_data(reply);
    const qsizetype rowBytes = static_cast<qsizetype>(readable.width()) * 4;
    if (reply->depth < 24 || length < rowBytes * readable.height()) {
        std::free(reply);
        return fail(CaptureError{QStringLiteral("The X server's pixel format isn't one Vantrel reads.")});
    }
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0));
    const QPoint offset = readable.topLeft() - area.topLeft();
    for (int y = 0; y < readable.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y + offset.y())) + offset.x();
        std::memcpy(row, data + y * rowBytes, static_cast<std::size_t>(rowBytes));
        for (int x = 0; x < readable.width(); ++x)
            row[x] |= 0xFF000000u; // the pad byte is not alpha
    }
    std::free(reply);
    if (image.width() != configuration.width || image.height() != configuration.height)
        image = image.scaled(std::max(1, configuration.width), std::max(1, configuration.height));
    return image;
}

} // namespace vantrel
