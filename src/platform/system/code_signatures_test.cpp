#include "platform/system/code_signatures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "kit/base/json.h"
#include "kit/testing/test_environment.h"
#include "platform/core/places.h"

namespace vantrel {
namespace {

class RootPlaces final : public Places {
public:
    explicit RootPlaces(QString root) : m_root(std::move(root)) {}
    QString path(Place) const override { return m_root; }
    QString resolveMacPath(const QString& macPath) const override { return m_root + macPath; }
    QString simulatedRoot() const override { return m_root; }

private:
    QString m_root;
};

TEST(SimCodeSignatures, AnswersFromTheScenarioByResolvedPath) {
    const QString root = testing::makeTempDir("signatures");
    QDir().mkpath(root + "/Applications/Safari.app");
    ASSERT_TRUE(QFile::link(root + "/Applications/Safari.app", root + "/Safari link.app"));
    RootPlaces places(root);
    SimCodeSignatures signatures(json::Json::parse(R"({
        "/Applications/Safari.app": {"platformIdentifier": 14},
        "/Applications/Xcode.app": {"teamIdentifier": "59GAB85EFG", "platformIdentifier": "x"},
        "/Applications/Broken.app": 7
    })"),
                                 &places);

    const auto safari = signatures.signingInformation(root + "/Applications/Safari.app");
    ASSERT_TRUE(safari);
    EXPECT_EQ(safari->platformIdentifier, 14);
    EXPECT_EQ(safari->teamIdentifier, std::nullopt);
    EXPECT_TRUE(signatures.signingInformation(root + "/Safari link.app"));

    const auto xcode = signatures.signingInformation(root + "/Applications/Xcode.app");
    ASSERT_TRUE(xcode);
    EXPECT_EQ(xcode->teamIdentifier, QString("59GAB85EFG"));
    EXPECT_EQ(xcode->platformIdentifier, std::nullopt); // wrong type: absent

    EXPECT_FALSE(signatures.signingInformation(root + "/Applications/Broken.app"));
    EXPECT_FALSE(signatures.signingInformation(root + "/Applications/Other.app"));
    EXPECT_FALSE(SimCodeSignatures(json::Json()).signingInformation("/Applications/Safari.app"));
}

} // namespace
} // namespace vantrel
