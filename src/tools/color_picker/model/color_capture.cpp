#include "tools/color_picker/model/color_capture.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vantrel::ColorCapture {

QString noDisplaysMessage() {
    return QStringLiteral("Vantrel couldn't see any displays. Check Screen Recording in System Settings.");
}

CaptureConfiguration configuration(const ShareableDisplay& display, CaptureConfiguration::Space space) {
    const auto scale = static_cast<float>(display.scale);
    CaptureConfiguration c;
    c.width = std::max(1L, std::lround(display.bounds.width() * scale));
    c.height = std::max(1L, std::lround(display.bounds.height() * scale));
    c.showsCursor = false;
    c.space = space;
    return c;
}

namespace {

struct Gathering {
    std::size_t open = 0;
    std::vector<Frame> frames;
    std::optional<Failure> failure;
    std::function<void(Result<std::vector<Frame>, Failure>)> done;

    void childEnded() {
        if (--open > 0)
            return;
        if (failure)
            done(fail(*failure));
        else
            done(std::move(frames));
    }
};

struct Child {
    std::uint32_t displayID = 0;
    int waiting = 0;
    std::optional<QImage> srgb;
    std::optional<QImage> wide;
    std::optional<CaptureError> error;
};

} // namespace

void capture(ScreenCapture& service, const std::vector<std::uint32_t>& displays, const std::set<std::uint32_t>& wideDisplays,
             const std::set<std::uint32_t>& leavingOut, SamplingSpace samplingSpace,
             std::function<void(Result<std::vector<Frame>, Failure>)> done) {
    const std::set<std::uint32_t> wanted(displays.begin(), displays.end());
    service.shareableContent([&service, wanted, wideDisplays, leavingOut, samplingSpace,
                              done = std::move(done)](Result<ShareableContent, CaptureError> content) mutable {
        if (!content) {
            done(fail(Failure{content.error().message}));
            return;
        }
        std::set<std::uint32_t> hidden;
        for (const ShareableWindow& w : content.value().windows)
            if (leavingOut.count(w.number))
                hidden.insert(w.number);
        std::vector<ShareableDisplay> chosen;
        for (const ShareableDisplay& d : content.value().displays)
            if (wanted.count(d.id) && std::none_of(chosen.begin(), chosen.end(), [&](const auto& c) { return c.id == d.id; }))
                chosen.push_back(d);
        if (chosen.empty()) {
            done(fail(Failure{noDisplaysMessage()}));
            return;
        }
        auto gathering = std::make_shared<Gathering>();
        gathering->open = chosen.size();
        gathering->done = std::move(done);
        for (const ShareableDisplay& d : chosen) {
            const bool wantsWide = samplingSpace == SamplingSpace::display && wideDisplays.count(d.id);
            auto child = std::make_shared<Child>();
            child->displayID = d.id;
            child->waiting = wantsWide ? 2 : 1;
            auto finishOne = [gathering, child] {
                if (--child->waiting > 0)
                    return;
                if (child->error) {
                    if (!gathering->failure)
                        gathering->failure = Failure{child->error->message};
                } else {
                    Frame frame;
                    frame.displayID = child->displayID;
                    frame.sRGB = {*child->srgb, PixelColorSpace::named(kCGColorSpaceSRGB)};
                    if (child->wide)
                        frame.wide = PixelImage{*child->wide, PixelColorSpace::named(kCGColorSpaceDisplayP3)};
                    gathering->frames.push_back(std::move(frame));
                }
                gathering->childEnded();
            };
            service.captureStill(d.id, hidden, configuration(d, CaptureConfiguration::Space::sRGB),
                                 [child, finishOne](Result<QImage, CaptureError> r) {
                                     if (r)
                                         child->srgb = r.value();
                                     else
                                         child->error = r.error();
                                     finishOne();
                                 });
            if (wantsWide)
                service.captureStill(d.id, hidden, configuration(d, CaptureConfiguration::Space::displayP3),
                                     [child, finishOne](Result<QImage, CaptureError> r) {
                                         if (r)
                                             child->wide = r.value(); // a failed wide still only loses the wide image
                                         finishOne();
                                     });
        }
    });
}

} // namespace vantrel::ColorCapture
