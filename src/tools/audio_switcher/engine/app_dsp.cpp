#include "tools/audio_switcher/engine/app_dsp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel {

namespace {

Biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
    return {float(b0 / a0), float(b1 / a0), float(b2 / a0), float(a1 / a0), float(a2 / a0)};
}

// All-finite or left out: a section that would put NaN into the states never runs.
bool finite(const Biquad& s) {
    return std::isfinite(s.b0) && std::isfinite(s.b1) && std::isfinite(s.b2) && std::isfinite(s.a1) && std::isfinite(s.a2);
}

void runSection(const Biquad& s, BiquadState& st, float* x, int n) {
    float z1 = st.z1, z2 = st.z2;
    for (int i = 0; i < n; ++i) {
        const float in = x[i];
        const float y = s.b0 * in + z1;
        z1 = s.b1 * in - s.a1 * y + z2;
        z2 = s.b2 * in - s.a2 * y;
        x[i] = y;
    }
    st.z1 = std::fabs(z1) < 1e-20f ? 0.0f : z1;
    st.z2 = std::fabs(z2) < 1e-20f ? 0.0f : z2;
}

struct SpinLock {
    std::atomic<bool>& flag;
    void lock() {
        while (flag.exchange(true, std::memory_order_acquire)) {
        }
    }
    bool tryLock() { return !flag.exchange(true, std::memory_order_acquire); }
    void unlock() { flag.store(false, std::memory_order_release); }
};

} // namespace

Biquad peakingSection(double frequency, double gainDB, double q, double fs) {
    const double A = std::pow(10.0, gainDB / 40.0);
    const double w0 = 2 * std::numbers::pi * std::min(frequency, 0.45 * fs) / fs;
    const double alpha = std::sin(w0) / (2 * q);
    const double c = std::cos(w0);
    return normalised(1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
}

Biquad lowShelfSection(double frequency, double gainDB, double q, double fs) {
    const double A = std::pow(10.0, gainDB / 40.0);
    const double w0 = 2 * std::numbers::pi * std::min(frequency, 0.45 * fs) / fs;
    const double c = std::cos(w0), alpha = std::sin(w0) / (2 * q), s = 2 * std::sqrt(A) * alpha;
    return normalised(A * ((A + 1) - (A - 1) * c + s), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - s),
                      (A + 1) + (A - 1) * c + s, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - s);
}

Biquad highShelfSection(double frequency, double gainDB, double q, double fs) {
    const double A = std::pow(10.0, gainDB / 40.0);
    const double w0 = 2 * std::numbers::pi * std::min(frequency, 0.45 * fs) / fs;
    const double c = std::cos(w0), alpha = std::sin(w0) / (2 * q), s = 2 * std::sqrt(A) * alpha;
    return normalised(A * ((A + 1) + (A - 1) * c + s), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - s),
                      (A + 1) - (A - 1) * c + s, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - s);
}

bool AppDSPParameters::isNeutral() const {
    return gain == 1.0f && balance == 0.0f && channels == ChannelMode::stereo && !eqGains && !nightMode && !loudnessMatch &&
           !correction;
}

AppDSP::Prepared AppDSP::prepare(const AppDSPParameters& p, double fs) {
    Prepared out;
    out.parameters = p;
    if (p.eqGains) {
        std::array<Biquad, 10> sections;
        const auto& freqs = EQSettings::bandFrequencies();
        for (std::size_t k = 0; k < 10; ++k) {
            const double g = k < p.eqGains->size() ? double((*p.eqGains)[k]) : 0.0;
            const Biquad s = peakingSection(freqs[k], std::isfinite(g) ? g : 0.0, 1.1, fs);
            sections[k] = finite(s) ? s : Biquad{};
        }
        out.coefficients = sections;
    }
    if (p.correction && p.correction->isOn) {
        std::vector<Biquad> sections;
        const auto& filters = p.correction->filters;
        const std::size_t count = std::min<std::size_t>(filters.size(), maxCorrectionSections);
        sections.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto& f = filters[i];
            Biquad s;
            switch (f.kind) {
            case CorrectionFilter::Kind::peak: s = peakingSection(f.frequency, f.gain, f.q, fs); break;
            case CorrectionFilter::Kind::lowShelf: s = lowShelfSection(f.frequency, f.gain, f.q, fs); break;
            case CorrectionFilter::Kind::highShelf: s = highShelfSection(f.frequency, f.gain, f.q, fs); break;
            }
            if (finite(s)) sections.push_back(s);
        }
        out.correction = std::move(sections);
        const float preamp = float(std::pow(10.0, double(p.correction->preamp) / 20.0));
        out.preamp = std::isfinite(preamp) ? preamp : 1.0f;
    }
    return out;
}

AppDSP::AppDSP(double sampleRate)
    : m_sampleRate(sampleRate), m_meters(std::make_unique<std::array<std::atomic<float>, 2>>()) {
    (*m_meters)[0].store(0), (*m_meters)[1].store(0);
}

void AppDSP::setParameters(const AppDSPParameters& parameters) {
    Prepared prepared = prepare(parameters, m_sampleRate);
    std::optional<Prepared> old;
    SpinLock lock{m_lock};
    lock.lock();
    old.swap(m_retired);
    std::optional<Prepared> replaced(std::move(m_pending));
    m_pending = std::move(prepared);
    lock.unlock();
    // `old` and `replaced` are freed here, off the audio thread.
}

void AppDSP::resetFilterState() { m_filterState.fill({}); }

void AppDSP::takePending() {
    SpinLock lock{m_lock};
    if (!lock.tryLock()) return;
    if (m_pending) {
        Prepared& next = *m_pending;
        if (!next.coefficients || !m_current.coefficients) resetFilterState();
        const bool a = next.correction.has_value(), b = m_current.correction.has_value();
        if (a != b || (a && b && next.correction->size() != m_current.correction->size())) m_correctionState.fill({});
        // The setter empties the retired slot whenever it fills the mailbox, so nothing is freed here.
        m_retired.emplace(std::move(m_current));
        m_current = std::move(next);
        m_pending.reset(); // holds only moved-from lists now
    }
    lock.unlock();
}

void AppDSP::process(float* L, float* R, int n) {
    takePending();
    const Prepared& cur = m_current;
    const AppDSPParameters& p = cur.parameters;
    n = std::clamp(n, 0, maxFrames);

    if (p.channels == ChannelMode::mono) {
        for (int i = 0; i < n; ++i) L[i] = R[i] = (L[i] + R[i]) * 0.5f;
    } else if (p.channels == ChannelMode::swapped) {
        for (int i = 0; i < n; ++i) std::swap(L[i], R[i]);
    }
    if (cur.coefficients) {
        for (std::size_t k = 0; k < 10; ++k) {
            runSection((*cur.coefficients)[k], m_filterState[2 * k], L, n);
            runSection((*cur.coefficients)[k], m_filterState[2 * k + 1], R, n);
        }
    }
    if (cur.correction) {
        for (std::size_t k = 0; k < cur.correction->size(); ++k) {
            runSection((*cur.correction)[k], m_correctionState[2 * k], L, n);
            runSection((*cur.correction)[k], m_correctionState[2 * k + 1], R, n);
        }
        for (int i = 0; i < n; ++i) L[i] *= cur.preamp, R[i] *= cur.preamp;
    }
    if (p.nightMode && n > 0) {
        const float attack = float(std::exp(-1.0 / (0.01 * m_sampleRate)));
        const float release = float(std::exp(-1.0 / (0.2 * m_sampleRate)));
        for (int i = 0; i < n; ++i) {
            const float peak = std::max(std::fabs(L[i]), std::fabs(R[i]));
            const float k = peak > m_envelope ? attack : release;
            m_envelope = (1 - k) * peak + k * m_envelope;
            const float level = 20.0f * std::log10(std::max(m_envelope, 1e-6f));
            const float g = level > -24.0f ? std::pow(10.0f, ((level + 24.0f) * -0.6666666f + 6.0f) / 20.0f) : 1.9952624f;
            L[i] *= g, R[i] *= g;
        }
    }
    if (p.loudnessMatch && n > 0) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += double(L[i]) * L[i] + double(R[i]) * R[i];
        const float rms = float(std::sqrt(sum / (2.0 * n)));
        const float k = float(std::exp((double(n) / m_sampleRate) / -3.0));
        if (rms > 0.003f) {
            m_loudnessEnvelope = rms * (1 - k) + m_loudnessEnvelope * k;
            const float target = m_loudnessEnvelope <= 1e-4f ? 4.0f : std::clamp(0.1f / m_loudnessEnvelope, 0.25f, 4.0f);
            m_loudnessGain = (1 - k) * target + k * m_loudnessGain;
        }
        for (int i = 0; i < n; ++i) L[i] *= m_loudnessGain, R[i] *= m_loudnessGain;
    }

    const float gain = p.gain, b = p.balance;
    if (gain != m_rampTarget) {
        m_rampTarget = gain;
        m_rampStep = float((double(gain) - m_gainNow) / std::max(p.rampSeconds * m_sampleRate, 1.0));
    }
    const float leftFactor = b > 0 ? 1 - b : 1.0f;
    const float rightFactor = b < 0 ? 1 + b : 1.0f;
    const bool limiter = gain > 1 || m_gainNow > 1 || p.nightMode || p.loudnessMatch || cur.coefficients || cur.correction;
    constexpr float knee = 0.9f, range = 0.100000024f;
    auto limit = [&](float x) {
        const float a = std::fabs(x);
        if (a <= knee) return x;
        return std::copysign(knee + range * std::tanh((a - knee) / range), x);
    };
    float peak = 0;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        if (m_gainNow != gain) {
            float g = m_gainNow + m_rampStep;
            if ((m_rampStep < 0 && g < gain) || (m_rampStep > 0 && g > gain) || m_rampStep == 0) g = gain;
            m_gainNow = g;
        }
        float l = L[i] * m_gainNow * leftFactor;
        float r = m_gainNow * R[i] * rightFactor;
        if (limiter) l = limit(l), r = limit(r);
        L[i] = l, R[i] = r;
        peak = std::max({peak, std::fabs(l), std::fabs(r)});
        sum += double(l) * l + double(r) * r;
    }
    (*m_meters)[0].store(n > 0 ? peak : 0.0f, std::memory_order_relaxed);
    (*m_meters)[1].store(n > 0 ? float(std::sqrt(sum / (2.0 * n))) : 0.0f, std::memory_order_relaxed);
}

} // namespace vantrel
