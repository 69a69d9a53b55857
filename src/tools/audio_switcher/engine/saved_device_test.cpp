#include "tools/audio_switcher/engine/saved_device.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

AudioDeviceInfo dev(const char* uid, const char* name, AudioTransport t, int outs, int ins,
                    std::optional<QString> model = std::nullopt, std::optional<QString> maker = std::nullopt) {
    AudioDeviceInfo d;
    d.uid = QString::fromLatin1(uid);
    d.name = QString::fromLatin1(name);
    d.transport = t;
    d.outputStreams = outs;
    d.inputStreams = ins;
    d.modelUID = std::move(model);
    d.manufacturer = std::move(maker);
    return d;
}

std::vector<QString> uids(const std::vector<AudioDeviceInfo>& list) {
    std::vector<QString> out;
    for (const auto& d : list) out.push_back(d.uid);
    return out;
}

TEST(SavedDevice, Resolution) {
    const QString model = QStringLiteral("M1");
    AudioSnapshot s;
    s.devices = {dev("mic", "Mic", AudioTransport::usb, 0, 1), dev("dac-2", "DAC", AudioTransport::usb, 1, 0, model),
                 dev("twin-a", "Twin", AudioTransport::usb, 1, 0, QStringLiteral("T")),
                 dev("twin-b", "Twin", AudioTransport::usb, 1, 0, QStringLiteral("T"))};
    using K = DeviceResolution::Kind;
    struct Case {
        SavedDevice saved;
        AudioRoute route;
        K kind;
        std::optional<QString> device;
    };
    const Case cases[] = {
        {{QStringLiteral("mic"), QStringLiteral("Mic"), AudioTransport::usb, std::nullopt}, AudioRoute::output, K::unusable, QStringLiteral("mic")},
        {{QStringLiteral("mic"), QStringLiteral("Mic"), AudioTransport::usb, std::nullopt}, AudioRoute::input, K::available, QStringLiteral("mic")},
        {{QStringLiteral("dac-1"), QStringLiteral("DAC"), AudioTransport::usb, model}, AudioRoute::output, K::missing, QStringLiteral("dac-2")},
        {{QStringLiteral("dac-1"), QStringLiteral("dac"), AudioTransport::usb, model}, AudioRoute::output, K::missing, std::nullopt},
        {{QStringLiteral("dac-1"), QStringLiteral("DAC"), AudioTransport::usb, QString()}, AudioRoute::output, K::missing, std::nullopt},
        {{QStringLiteral("dac-1"), QStringLiteral("DAC"), AudioTransport::usb, std::nullopt}, AudioRoute::output, K::missing, std::nullopt},
        {{QStringLiteral("twin-c"), QStringLiteral("Twin"), AudioTransport::usb, QStringLiteral("T")}, AudioRoute::output, K::missing, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = resolve(c.saved, s, c.route);
        EXPECT_EQ(r.kind, c.kind) << c.saved.uid.toStdString();
        EXPECT_EQ(r.device ? std::optional(r.device->uid) : std::nullopt, c.device) << c.saved.uid.toStdString();
    }
}

TEST(SavedDevice, JsonIsLenientExceptForTheUID) {
    auto only = savedDeviceFromJson(nlohmann::json{{"uid", "x"}});
    ASSERT_TRUE(only);
    EXPECT_EQ(only->name, QStringLiteral("Audio Device"));
    EXPECT_EQ(only->transport, AudioTransport::unknown);
    EXPECT_EQ(only->modelUID, std::nullopt);
    EXPECT_EQ(toJson(*only), (nlohmann::json{{"uid", "x"}, {"name", "Audio Device"}, {"transport", "unknown"}}));
    auto odd = savedDeviceFromJson(nlohmann::json{{"uid", "y"}, {"name", 3}, {"transport", "warp"}, {"modelUID", nullptr}});
    EXPECT_EQ(odd->name, QStringLiteral("Audio Device"));
    EXPECT_EQ(odd->transport, AudioTransport::unknown);
    for (const auto& bad : {nlohmann::json::object(), nlohmann::json{{"uid", nullptr}}, nlohmann::json{{"uid", 5}},
                            nlohmann::json::array()})
        EXPECT_EQ(savedDeviceFromJson(bad), std::nullopt) << bad.dump();
    const SavedDevice full{QStringLiteral("u"), QStringLiteral("N"), AudioTransport::bluetoothLE, QStringLiteral("m")};
    EXPECT_EQ(savedDeviceFromJson(toJson(full)), full);
}

TEST(SavedDevice, PreviousOutput) {
    const auto a = dev("a", "A", AudioTransport::usb, 1, 0, QStringLiteral("MA"));
    const auto b = dev("b", "B", AudioTransport::usb, 1, 0);
    const SavedDevice saved{QStringLiteral("z"), QStringLiteral("Z"), AudioTransport::unknown, std::nullopt};
    EXPECT_EQ(previousOutput(saved, a, a), saved);
    EXPECT_EQ(previousOutput(saved, std::nullopt, b), saved);
    EXPECT_EQ(previousOutput(saved, a, std::nullopt), saved);
    EXPECT_EQ(previousOutput(SavedDevice::of(a), a, b), SavedDevice::of(a));
    EXPECT_EQ(previousOutput(std::nullopt, a, b)->modelUID, QStringLiteral("MA"));
}

TEST(SavedDevice, DuplicateNameLabels) {
    const QString dot = QStringLiteral(" \u00B7 ");
    auto labels = duplicateNameLabels({dev("1", "Speakers", AudioTransport::builtIn, 1, 0),
                                       dev("2", "speakers", AudioTransport::usb, 1, 0),
                                       dev("3", "Alone", AudioTransport::usb, 1, 0)});
    EXPECT_EQ(labels, (std::map<QString, QString>{{QStringLiteral("1"), QStringLiteral("Built-in")},
                                                  {QStringLiteral("2"), QStringLiteral("USB")}}));
    labels = duplicateNameLabels({dev("b-2", "Mic", AudioTransport::usb, 0, 1, std::nullopt, QStringLiteral("Acme")),
                                  dev("a-1", "Mic", AudioTransport::usb, 0, 1, std::nullopt, QStringLiteral("Acme"))});
    EXPECT_EQ(labels[QStringLiteral("a-1")], QStringLiteral("USB") + dot + QStringLiteral("Acme") + dot + QStringLiteral("1"));
    EXPECT_EQ(labels[QStringLiteral("b-2")], QStringLiteral("USB") + dot + QStringLiteral("Acme") + dot + QStringLiteral("2"));
    labels = duplicateNameLabels({dev("b-2", "Mic", AudioTransport::usb, 0, 1), dev("a-1", "Mic", AudioTransport::usb, 0, 1)});
    EXPECT_EQ(labels[QStringLiteral("b-2")], QStringLiteral("USB") + dot + QStringLiteral("2"));
}

TEST(SavedDevice, DeviceOrder) {
    const std::vector<AudioDeviceInfo> list = {dev("A", "Alpha", AudioTransport::usb, 1, 0), dev("B", "Beta", AudioTransport::usb, 1, 0),
                                               dev("C", "Gamma", AudioTransport::builtIn, 1, 0), dev("D", "Delta", AudioTransport::usb, 1, 0)};
    const std::vector<QString> favs = {QStringLiteral("B"), QStringLiteral("A")};
    EXPECT_EQ(uids(sortDevices(list, favs, std::nullopt)),
              (std::vector<QString>{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_EQ(uids(sortDevices(list, favs, QStringLiteral("D"))),
              (std::vector<QString>{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("C")}));
    // Names in the Finder's order, then the uid.
    const std::vector<AudioDeviceInfo> named = {dev("y", "Out 10", AudioTransport::usb, 1, 0), dev("x", "out 2", AudioTransport::usb, 1, 0),
                                                dev("b", "Same", AudioTransport::usb, 1, 0), dev("a", "Same", AudioTransport::usb, 1, 0)};
    EXPECT_EQ(uids(sortDevices(named, {}, std::nullopt)),
              (std::vector<QString>{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("a"), QStringLiteral("b")}));
}

} // namespace
} // namespace vantrel
