#include "platform/capture/sim_color_sampler.h"

#include "kit/base/main_loop.h"

#include <nlohmann/json.hpp>

namespace vantrel {

SimColorSampler::SimColorSampler(MainLoop& loop, const nlohmann::json& scenario) : m_loop(loop) {
    if (!scenario.is_object() || !scenario.contains("colorSampler") || !scenario["colorSampler"].is_array())
        return;
    for (const auto& entry : scenario["colorSampler"]) {
        if (!entry.is_object()) {
            m_queue.push_back(std::nullopt);
            continue;
        }
        SampledColor c;
        if (entry.contains("space") && entry["space"].is_string())
            c.spaceName = QString::fromStdString(entry["space"].get<std::string>());
        c.spaceKind = QString::fromStdString(entry.value("kind", std::string("sRGB")));
        c.spaceHasNameOrProfile = entry.value("named", true);
        if (entry.contains("components") && entry["components"].is_array())
            for (const auto& v : entry["components"])
                if (v.is_number())
                    c.components.push_back(v.get<double>());
        m_queue.push_back(c);
    }
}

SimColorSampler::~SimColorSampler() = default;

void SimColorSampler::pick(std::function<void(std::optional<SampledColor>)> done) {
    ++m_shown;
    std::optional<SampledColor> answer;
    if (!m_queue.empty()) {
        answer = m_queue.front();
        m_queue.pop_front();
    }
    std::weak_ptr<int> alive = m_alive;
    m_loop.post([alive, done = std::move(done), answer] {
        if (alive.lock())
            done(answer);
    });
}

} // namespace vantrel
