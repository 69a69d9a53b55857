#include "shared/charge/charge_messages.h"
#include "shared/charge/charge_wire.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

QByteArray text(const nlohmann::json& j) { return QByteArray::fromStdString(j.dump()); }

nlohmann::json applyJson() {
    return nlohmann::json{{"config", ChargeConfig{}.toJson()}, {"origin", "cli"}};
}

// Pads a valid apply request with blanks to exactly `size` bytes.
QByteArray paddedTo(qsizetype size) {
    QByteArray body = text(applyJson());
    body.append(QByteArray(size - body.size(), ' '));
    return body;
}

template <class R>
std::optional<HelperError> errorOf(const R& result) {
    if (result.ok()) return std::nullopt;
    return result.error();
}

TEST(ChargeMessages, StrictDecodingOfAnApplyRequest) {
    const QByteArray auth32 = QByteArray(32, 'a').toBase64();
    const QByteArray auth31 = QByteArray(31, 'a').toBase64();
    const QByteArray auth33 = QByteArray(33, 'a').toBase64();
    struct Row {
        const char* name;
        QByteArray data;
        std::optional<HelperError> error;
    };
    auto with = [](auto edit) {
        auto j = applyJson();
        edit(j);
        return text(j);
    };
    const Row rows[] = {
        {"valid", text(applyJson()), std::nullopt},
        {"4096 bytes", paddedTo(4096), std::nullopt},
        {"4097 bytes", paddedTo(4097), HelperError::tooLarge},
        {"empty", QByteArray(), HelperError::malformed},
        {"array", "[]", HelperError::malformed},
        {"not json", "hello", HelperError::malformed},
        {"extra key", with([](auto& j) { j["x"] = 1; }), HelperError::malformed},
        {"extra config key", with([](auto& j) { j["config"]["x"] = 1; }), HelperError::malformed},
        {"missing config key", with([](auto& j) { j["config"].erase("sailing"); }), HelperError::malformed},
        {"unknown origin", with([](auto& j) { j["origin"] = "robot"; }), HelperError::malformed},
        {"bad base64", with([](auto& j) { j["authorization"] = "###"; }), HelperError::malformed},
        {"null authorization", with([](auto& j) { j["authorization"] = nullptr; }), std::nullopt},
        {"31 bytes", with([&](auto& j) { j["authorization"] = auth31.toStdString(); }), HelperError::invalidValue},
        {"32 bytes", with([&](auto& j) { j["authorization"] = auth32.toStdString(); }), std::nullopt},
        {"33 bytes", with([&](auto& j) { j["authorization"] = auth33.toStdString(); }), HelperError::invalidValue},
        {"limit 101", with([](auto& j) { j["config"]["limit"] = 101; }), HelperError::invalidValue},
    };
    for (const auto& row : rows) EXPECT_EQ(errorOf(decodeApplyRequest(row.data)), row.error) << row.name;
}

TEST(ChargeMessages, PolicyRequestsStayWithinCeilings) {
    auto policy = [](const char* allowed) {
        return text(nlohmann::json{{"policy", nlohmann::json::parse(allowed)}});
    };
    EXPECT_EQ(errorOf(decodePolicyRequest(policy(R"({"allowed":{"interactive":[]}})"))), std::nullopt);
    EXPECT_EQ(errorOf(decodePolicyRequest(policy(R"({"allowed":{"interactive":["topUp"]}})"))), HelperError::invalidValue);
    EXPECT_EQ(errorOf(decodePolicyRequest(policy(R"({"allowed":{"mcp":["discharge"]}})"))), HelperError::invalidValue);
    EXPECT_EQ(errorOf(decodePolicyRequest(policy(R"({"allowed":{"cli":["zap"]}})"))), HelperError::malformed);
    EXPECT_EQ(errorOf(decodePolicyRequest(policy(R"({"allowed":{},"more":1})"))), HelperError::malformed);
}

TEST(ChargeMessages, BuildNumberText) {
    for (const char* good : {"0", "000000123", "999999999"}) EXPECT_TRUE(buildNumber(good)) << good;
    EXPECT_EQ(buildNumber("000000123"), 123);
    for (const char* bad : {"", "1234567890", "+1", " 1", "12a", "-1"}) EXPECT_FALSE(buildNumber(bad)) << bad;
}

TEST(ChargeMessages, MessagesRoundTrip) {
    ApplyRequest apply{ChargeConfig{}, ChargeOrigin::schedule, QByteArray(32, '\x07')};
    EXPECT_EQ(decodeApplyRequest(encode(apply)).value(), apply);
    PowerModesRequest modes;
    modes.lowPowerOnCharger = true;
    EXPECT_EQ(decodePowerModesRequest(encode(modes)).value(), modes);
    LidRequest lid{true, ChargeOrigin::keepAwake, std::nullopt};
    EXPECT_EQ(decodeLidRequest(encode(lid)).value(), lid);
    HelperReply reply = HelperReply::refusal(HelperError::authorizationRequired);
    reply.right = ChargeRight::charge;
    reply.status = HelperStatus{};
    EXPECT_EQ(decodeHelperReply(encode(reply)), reply);
    const auto j = nlohmann::json::parse(encode(reply).toStdString());
    EXPECT_EQ(j["right"], rawValue(ChargeRight::charge).toStdString());
    EXPECT_FALSE(j.contains("hello"));
}

TEST(ChargeWire, OversizedBodiesAreSkippedAndReported) {
    RequestFrameReader reader(4096);
    QByteArray stream = requestFrame(3, 7, QByteArray(5000, 'x')) + requestFrame(2, 8, {});
    std::vector<RequestFrameReader::Frame> frames;
    for (qsizetype at = 0; at < stream.size(); at += 1000) {
        auto got = reader.feed(stream.mid(at, 1000));
        frames.insert(frames.end(), got.begin(), got.end());
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].tooLarge);
    EXPECT_EQ(frames[0].callId, 7u);
    EXPECT_TRUE(frames[0].body.isEmpty());
    EXPECT_FALSE(frames[1].tooLarge);
    EXPECT_EQ(frames[1].method, 2);

    ReplyFrameReader replies(100);
    std::vector<ReplyFrameReader::Frame> out;
    EXPECT_TRUE(replies.feed(replyFrame(9, "ok").left(5), out));
    EXPECT_TRUE(replies.feed(replyFrame(9, "ok").mid(5), out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].body, "ok");
    EXPECT_FALSE(replies.feed(replyFrame(1, QByteArray(101, 'y')), out));
}

} // namespace
} // namespace vantrel
