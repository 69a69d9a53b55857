#pragma once

#include "platform/capture/color_sampler.h"

#include <QObject>
#include <map>
#include <memory>

class QDBusMessage;

namespace vantrel {

class DbusBus;

// The desktop portal's colour picker (org.freedesktop.portal.Screenshot.PickColor): the
// desktop shows its own magnifier and answers with an sRGB colour, or nothing when cancelled.
class PortalColorSampler final : public QObject, public ColorSampler {
    Q_OBJECT
public:
    static constexpr char kService[] = "org.freedesktop.portal.Desktop";

    explicit PortalColorSampler(std::shared_ptr<DbusBus> bus);
    ~PortalColorSampler() override;

    // True when a portal answers on the bus.
    static bool isAvailable(const DbusBus& bus);

    void pick(std::function<void(std::optional<SampledColor>)> done) override;

private Q_SLOTS:
    void response(const QDBusMessage& message);

private:
    void finish(const QString& path, std::optional<SampledColor> answer);

    std::shared_ptr<DbusBus> m_bus;
    std::map<QString, std::function<void(std::optional<SampledColor>)>> m_waiting; // by request path
    int m_next = 0;
};

} // namespace vantrel
