// The charge rights as polkit actions, against a polkitd mock on a private bus.
#include "platform/charge/polkit_charge.h"

#include "kit/testing/test_environment.h"
#include "platform/dbus/testing/private_bus.h"
#include "shared/charge/charge_vocabulary.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace vantrel {
namespace {

using Json = nlohmann::json;
const QString kPolkit = QStringLiteral("org.freedesktop.PolicyKit1");
const QString kAuthorityPath = QStringLiteral("/org/freedesktop/PolicyKit1/Authority");

struct PolkitChargeTest : ::testing::Test {
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty());
        ASSERT_TRUE(bus.startTemplate(QStringLiteral("polkitd"), kPolkit));
        system = DbusBus::connect(bus.address());
        ASSERT_TRUE(system);
    }
    void allow(const QStringList& actions) { ASSERT_TRUE(bus.control(kPolkit, kAuthorityPath, QStringLiteral("SetAllowed"), {actions})); }
    PolkitChargeAuthority authority() { return PolkitChargeAuthority(system, dir + "/rights.json", dir + "/actions/x.policy"); }
    static Json keepRule() { return Json{{"class", "rule"}, {"rule", {"authenticate-admin-30"}}, {"k-of-n", 1}}; }

    testing::PrivateBus bus;
    std::shared_ptr<DbusBus> system;
    QString dir = testing::makeTempDir("polkit");
    const QByteArray form = QByteArray(32, 'f');
};

TEST_F(PolkitChargeTest, ARightIsHeldWhenPolkitAuthorizesThePeerProcess) {
    auto rights = authority();
    const QString charge = rawValue(ChargeRight::charge);
    ASSERT_TRUE(rights.setDefinition(charge, keepRule(), QStringLiteral("Vantrel wants to change how your battery charges.")));
    EXPECT_FALSE(rights.holds(form, charge, ::getpid(), ::getuid())) << "polkit refuses by default";
    allow({polkitActionId(charge)});
    EXPECT_TRUE(rights.holds(form, charge, ::getpid(), ::getuid()));
    // A form of the wrong size, a right never defined, or a process that doesn't exist hold nothing.
    EXPECT_FALSE(rights.holds(QByteArray(31, 'f'), charge, ::getpid(), ::getuid()));
    EXPECT_FALSE(rights.holds(form, rawValue(ChargeRight::system), ::getpid(), ::getuid()));
    EXPECT_FALSE(rights.holds(form, charge, 0x7ffffff0, ::getuid()));
}

TEST_F(PolkitChargeTest, DefinitionsRoundTripAndWriteThePolicyPolkitReads) {
    auto rights = authority();
    const QString charge = rawValue(ChargeRight::charge);
    const QString admin = rawValue(ChargeRight::admin);
    EXPECT_FALSE(rights.definition(charge));
    ASSERT_TRUE(rights.setDefinition(charge, keepRule(), QStringLiteral("Change <charging> & more")));
    ASSERT_TRUE(rights.setDefinition(admin, Json{{"class", "rule"}, {"rule", {"authenticate-admin-nonshared"}}}, QStringLiteral("Remove")));
    EXPECT_EQ(*rights.definition(charge), keepRule());

    QFile policy(dir + "/actions/x.policy");
    ASSERT_TRUE(policy.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(policy.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<action id=\"%1\">").arg(charge.toLower())));
    EXPECT_TRUE(text.contains(QStringLiteral("Change &lt;charging&gt; &amp; more")));
    EXPECT_TRUE(text.contains(QStringLiteral("<allow_active>auth_admin_keep</allow_active>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<allow_active>auth_admin</allow_active>")));
    EXPECT_FALSE(text.contains(QStringLiteral("<allow_any>auth"))) << "only the active session is ever asked";
    EXPECT_EQ(QFileInfo(dir + "/rights.json").permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), 0);

    rights.removeDefinition(charge);
    rights.removeDefinition(admin);
    EXPECT_FALSE(rights.definition(charge));
    EXPECT_FALSE(QFileInfo::exists(dir + "/actions/x.policy")) << "no actions left, no policy file";
}

TEST_F(PolkitChargeTest, ADamagedDefinitionsFileDefinesNothing) {
    QFile file(dir + "/rights.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"broken\": ");
    file.close();
    EXPECT_FALSE(authority().definition(rawValue(ChargeRight::charge)));
}

TEST_F(PolkitChargeTest, TheAppAsksPolkitForItsOwnProcess) {
    PolkitChargeAuthorizations app(bus.address());
    const auto form = app.create();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->size(), 32);
    EXPECT_NE(*app.create(), *form);
    const QString charge = rawValue(ChargeRight::charge);
    EXPECT_EQ(app.extend(*form, charge, QStringLiteral("prompt")), ChargeAuthorizations::Answer::denied);
    allow({polkitActionId(charge), polkitActionId(QStringLiteral("system.privilege.admin"))});
    EXPECT_EQ(app.extend(*form, charge, QStringLiteral("prompt")), ChargeAuthorizations::Answer::granted);
    EXPECT_EQ(app.extend(*form, QStringLiteral("system.privilege.admin"), QStringLiteral("prompt")),
              ChargeAuthorizations::Answer::granted);
}

TEST_F(PolkitChargeTest, WithoutPolkitNothingIsGranted) {
    bus.stop(kPolkit);
    PolkitChargeAuthorizations app(bus.address());
    EXPECT_EQ(app.extend(*app.create(), rawValue(ChargeRight::charge), QString()), ChargeAuthorizations::Answer::denied);
    auto rights = authority();
    ASSERT_TRUE(rights.setDefinition(rawValue(ChargeRight::charge), keepRule(), QStringLiteral("p")));
    EXPECT_FALSE(rights.holds(form, rawValue(ChargeRight::charge), ::getpid(), ::getuid()));
}

} // namespace
} // namespace vantrel
