#include <QHash>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

#include "kit/services/checks/full_disk_access_probe.h"
#include "kit/services/checks/login_item.h"
#include "platform/core/places.h"
#include "platform/system/folder_access.h"
#include "platform/system/login_item_service.h"

namespace vantrel {
namespace {

class HomePlaces final : public Places {
public:
    QString path(Place) const override { return "/home/me"; }
    QString resolveMacPath(const QString& macPath) const override { return "/home/me/mac/" + macPath.mid(2); }
    QString simulatedRoot() const override { return "/home/me/mac"; }
};

// Answers listings from a table and remembers what was asked.
class TableAccess final : public FolderAccess {
public:
    QHash<QString, FolderListing> answers;
    mutable QStringList asked;
    FolderListing listFolder(const QString& path) const override {
        asked << path;
        return answers.value(path, FolderListing::noSuchFolder);
    }
};

TEST(FullDiskAccessProbe, FirstExistingProbeFolderDecides) {
    const QString safari = "/home/me/mac/Library/Safari";
    const QString mail = "/home/me/mac/Library/Mail";
    const QString messages = "/home/me/mac/Library/Messages";
    struct Case {
        const char* name;
        QHash<QString, FolderListing> answers;
        bool access;
        QStringList asked;
    };
    const Case cases[] = {
        {"no Safari folder, unreadable Mail", {{mail, FolderListing::denied}}, false, {safari, mail}},
        {"new account without any of them", {}, true, {safari, mail, messages}},
        {"readable Safari decides at once",
         {{safari, FolderListing::listed}, {mail, FolderListing::denied}},
         true,
         {safari}},
        {"unreadable Safari decides at once",
         {{safari, FolderListing::denied}, {mail, FolderListing::listed}},
         false,
         {safari}},
        {"only Messages, readable", {{messages, FolderListing::listed}}, true, {safari, mail, messages}},
        {"only Messages, unreadable", {{messages, FolderListing::denied}}, false, {safari, mail, messages}},
    };
    HomePlaces places;
    for (const Case& c : cases) {
        TableAccess access;
        access.answers = c.answers;
        FullDiskAccessProbe probe(places, access);
        EXPECT_EQ(probe.hasAccess(), c.access) << c.name;
        EXPECT_EQ(access.asked, c.asked) << c.name;
    }
}

TEST(FullDiskAccessProbe, OpensThePrivacyPane) {
    HomePlaces places;
    TableAccess access;
    std::vector<QUrl> opened;
    FullDiskAccessProbe probe(places, access, [&](const QUrl& url) { opened.push_back(url); });
    probe.openSettings();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");
    FullDiskAccessProbe(places, access).openSettings(); // no opener: nothing happens
}

class ScriptedService final : public LoginItemService {
public:
    std::optional<QString> failure;
    QStringList calls;
    std::optional<QString> registerMainApp() override {
        calls << "register";
        return failure;
    }
    std::optional<QString> unregisterMainApp() override {
        calls << "unregister";
        return failure;
    }
    bool isRegistered() const override { return false; }
};

TEST(LoginItem, PassesTheSystemsAnswerThrough) {
    ScriptedService service;
    LoginItem item(service);
    EXPECT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_EQ(item.setEnabled(false), std::nullopt);
    service.failure = QString("Operation not permitted");
    EXPECT_EQ(item.setEnabled(true), QString("Operation not permitted"));
    EXPECT_EQ(service.calls, (QStringList{"register", "unregister", "register"})); // never retried
}

} // namespace
} // namespace vantrel
