#pragma once

#include "platform/capture/color_sampler.h"

#include <deque>
#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

class MainLoop;

// The simulated Mac's colour sampler answers from a queue, scenario key "colorSampler":
// a list of { "space": name, "kind": "sRGB" | "displayP3" | …, "components": [r, g, b, a] }
// or "cancel". An empty queue cancels.
class SimColorSampler final : public ColorSampler {
public:
    SimColorSampler(MainLoop& loop, const nlohmann::json& scenario);
    ~SimColorSampler() override;

    void pick(std::function<void(std::optional<SampledColor>)> done) override;

    void enqueue(std::optional<SampledColor> answer) { m_queue.push_back(std::move(answer)); }
    int shown() const { return m_shown; }

private:
    MainLoop& m_loop;
    std::deque<std::optional<SampledColor>> m_queue;
    int m_shown = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vantrel
