#include "model/settings/settings_transfer.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/core/plist_user_defaults.h"
#include "platform/core/property_list.h"
#include "platform/core/user_defaults.h"

namespace vantrel {
namespace {

const QDateTime kNow(QDate(2026, 12, 17), QTime(9, 30), Qt::UTC);

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QVariant parseFile(const QString& path) {
    return plist::parse(readFile(path)).value_or(QVariant());
}

struct TransferFixture : ::testing::Test {
    QString dir = testing::makeTempDir("transfer");
    QString support = dir + "/Application Support/Vantrel";
    MemoryUserDefaults defaults{QVariantMap{{"appSettings", QByteArray("{}")}, {"keepAwake.on", true}}};
    SettingsTransfer transfer{defaults, support, "1.1"};

    QVariantMap exportDictionary() const {
        return {{"keepAwake.on", false},
                {"page.tab.batteryCare", "history"},
                {SettingsTransfer::kExportKey, QVariantMap{{"version", qint64(1)}}}};
    }
};

TEST_F(TransferFixture, ExportHoldsTheDomainAndTheMarker) {
    const auto bytes = transfer.exportData(kNow);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->startsWith("bplist00"));
    const QVariantMap file = plist::parse(*bytes).value_or(QVariant()).toMap();
    EXPECT_EQ(file.size(), 3);
    EXPECT_EQ(file.value("appSettings").toByteArray(), QByteArray("{}"));
    EXPECT_EQ(file.value("keepAwake.on"), QVariant(true));
    const QVariantMap marker = file.value("__vantrelExport").toMap();
    EXPECT_EQ(marker.value("version").toLongLong(), 1);
    EXPECT_EQ(marker.value("date").toDateTime(), kNow);
    EXPECT_EQ(marker.value("app").toString(), "1.1");
}

TEST_F(TransferFixture, ExportWithoutVersionSaysOnePointZero) {
    SettingsTransfer unversioned(defaults, support, QString());
    const QVariantMap file = plist::parse(*unversioned.exportData(kNow)).value_or(QVariant()).toMap();
    EXPECT_EQ(file.value("__vantrelExport").toMap().value("app").toString(), "1.0");
}

TEST_F(TransferFixture, NothingStoredExportsNothing) {
    MemoryUserDefaults empty;
    SettingsTransfer t(empty, support, "1.1");
    EXPECT_FALSE(t.exportData(kNow));
    t.setAskForSavePath([&](QWidget*, const QString&, const QString&) { return dir + "/out.plist"; });
    EXPECT_EQ(t.exportTo(nullptr, kNow), SettingsTransfer::kNothingToExportMessage);
    EXPECT_FALSE(QFile::exists(dir + "/out.plist"));
}

TEST(SettingsTransfer, SuggestedFileNameUsesTheUtcDay) {
    const QTimeZone berlin("Europe/Berlin");
    EXPECT_EQ(SettingsTransfer::suggestedFileName(kNow), "Vantrel Settings 2026-12-17.plist");
    EXPECT_EQ(SettingsTransfer::suggestedFileName(QDateTime(QDate(2026, 12, 18), QTime(0, 30), berlin)),
              "Vantrel Settings 2026-12-17.plist");
    EXPECT_EQ(SettingsTransfer::suggestedFileName(QDateTime(QDate(2027, 1, 2), QTime(1, 30), berlin)),
              "Vantrel Settings 2027-01-02.plist");
}

TEST_F(TransferFixture, ExportToWritesTheChosenFile) {
    QString askedName, askedMessage;
    const QString target = dir + "/Vantrel Settings.plist";
    transfer.setAskForSavePath([&](QWidget* window, const QString& name, const QString& message) {
        EXPECT_EQ(window, nullptr);
        askedName = name;
        askedMessage = message;
        return std::optional<QString>(target);
    });
    EXPECT_EQ(transfer.exportTo(nullptr, kNow), std::nullopt);
    EXPECT_EQ(askedName, "Vantrel Settings 2026-12-17.plist");
    EXPECT_EQ(askedMessage, "Every tool's settings. Your files, history and snippets aren't included.");
    EXPECT_EQ(readFile(target), *transfer.exportData(kNow));
}

TEST_F(TransferFixture, ExportCancelledReportsNothing) {
    transfer.setAskForSavePath([](QWidget*, const QString&, const QString&) { return std::nullopt; });
    EXPECT_EQ(transfer.exportTo(nullptr, kNow), std::nullopt);
}

TEST_F(TransferFixture, ExportWriteFailureReportsAndLeavesNoFile) {
    const QString target = dir + "/no such folder/out.plist";
    transfer.setAskForSavePath([&](QWidget*, const QString&, const QString&) { return target; });
    const auto error = transfer.exportTo(nullptr, kNow);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isEmpty());
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(TransferFixture, ReadImportAcceptsOnlyOurExports) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"export.plist", plist::toBinary(exportDictionary()), true},
        {"export-xml.plist", plist::toXml(exportDictionary()), true},
        {"array.plist", plist::toBinary(QVariantList{exportDictionary()}), false},
        {"empty.plist", plist::toBinary(QVariantMap()), false},
        {"other.plist", plist::toBinary(QVariantMap{{"keepAwake.on", true}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + "/" + c.name;
        writeFile(path, c.bytes);
        const auto result = transfer.readImport(path);
        ASSERT_EQ(result.ok(), c.accepted);
        if (c.accepted)
            EXPECT_EQ(result.value().value("page.tab.batteryCare").toString(), "history");
        else
            EXPECT_EQ(result.error().message,
                      "This file isn't Vantrel settings. Choose a file made with Export Settings.");
    }
}

TEST_F(TransferFixture, ReadImportReportsUnreadableFiles) {
    writeFile(dir + "/garbage.plist", "this is no property list");
    for (const QString& path : QStringList{dir + "/missing.plist", dir + "/garbage.plist", dir}) {
        SCOPED_TRACE(path.toStdString());
        const auto result = transfer.readImport(path);
        ASSERT_FALSE(result.ok());
        EXPECT_FALSE(result.error().message.isEmpty());
        EXPECT_NE(result.error().message, SettingsTransfer::kNotSettingsMessage);
    }
}

TEST_F(TransferFixture, ReadImportRefusesHugeFilesWithoutReadingThemWhole) {
    // A sparse file that starts like an export but runs past any settings size.
    const QString huge = dir + "/huge.plist";
    writeFile(huge, plist::toXml(exportDictionary()));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(qint64(3) * 1024 * 1024 * 1024));
    }
    for (const QString& path : {huge, QString("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        const auto result = transfer.readImport(path);
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().message.contains("isn\u2019t in the correct format")) << result.error().message.toStdString();
    }
}

TEST_F(TransferFixture, StageCreatesTheFolderAndReplacesEarlierFiles) {
    ASSERT_FALSE(QDir(support).exists());
    ASSERT_TRUE(transfer.stage(QVariantMap{{"a", 1}}).ok());
    EXPECT_EQ(transfer.pendingFilePath(), support + "/Pending Settings.plist");
    EXPECT_TRUE(readFile(transfer.pendingFilePath()).startsWith("bplist00"));
    ASSERT_TRUE(transfer.stage(SettingsTransfer::resetDictionary()).ok());
    EXPECT_EQ(parseFile(transfer.pendingFilePath()).toMap(), (QVariantMap{{"__vantrelReset", true}}));
}

TEST_F(TransferFixture, StageFailureIsReported) {
    writeFile(dir + "/blocker", "a file where a folder should be");
    SettingsTransfer blocked(defaults, dir + "/blocker/Vantrel", "1.1");
    const auto staged = blocked.stage(QVariantMap{{"a", 1}});
    ASSERT_FALSE(staged.ok());
    EXPECT_FALSE(staged.error().localizedDescription().isEmpty());
}

TEST_F(TransferFixture, ApplyingAnImportReplacesTheWholeDomain) {
    QVariantMap imported = transfer.readImport([&] {
                                        writeFile(dir + "/in.plist", plist::toBinary(exportDictionary()));
                                        return dir + "/in.plist";
                                    }())
                               .value();
    imported.remove(SettingsTransfer::kExportKey);
    ASSERT_TRUE(transfer.stage(imported).ok());

    transfer.applyPending();
    EXPECT_EQ(defaults.persistentDomain(), imported);
    EXPECT_FALSE(defaults.contains("appSettings"));
    EXPECT_FALSE(QFile::exists(transfer.pendingFilePath()));
}

TEST_F(TransferFixture, LastStagedWins) {
    ASSERT_TRUE(transfer.stage(QVariantMap{{"imported", true}}).ok());
    ASSERT_TRUE(transfer.stage(SettingsTransfer::resetDictionary()).ok());
    transfer.applyPending();
    EXPECT_EQ(defaults.persistentDomain(), QVariantMap());
    EXPECT_FALSE(QFile::exists(transfer.pendingFilePath()));
}

TEST_F(TransferFixture, ResetCountsTheKeyNotItsValue) {
    ASSERT_TRUE(transfer.stage(QVariantMap{{"__vantrelReset", false}, {"x", 1}}).ok());
    transfer.applyPending();
    EXPECT_EQ(defaults.persistentDomain(), QVariantMap());
}

TEST_F(TransferFixture, BrokenStagedFilesAreNeitherAppliedNorDeleted) {
    const QVariantMap before = *defaults.persistentDomain();
    const QByteArray cases[] = {
        plist::toBinary(QVariantList{QVariantMap{{"__vantrelReset", true}}}),
        plist::toBinary(QString("reset")),
        QByteArray("not a property list"),
    };
    for (const QByteArray& bytes : cases) {
        writeFile(transfer.pendingFilePath(), bytes);
        transfer.applyPending();
        EXPECT_EQ(defaults.persistentDomain(), before);
        EXPECT_EQ(readFile(transfer.pendingFilePath()), bytes);
    }
}

TEST_F(TransferFixture, NothingStagedChangesNothing) {
    const int writes = defaults.writeCount();
    transfer.applyPending();
    EXPECT_EQ(defaults.writeCount(), writes);
    EXPECT_EQ(defaults.value("keepAwake.on"), QVariant(true));
}

// The new domain is on disk before the staged file goes, so a crash between
// the two loses nothing.
TEST(SettingsTransferOnDisk, DomainReachesTheDiskBeforeTheStagedFileIsDeleted) {
    const QString dir = testing::makeTempDir("transfer-disk");
    const QString domainPath = dir + "/config/com.vantrel.Vantrel.plist";
    PlistUserDefaults defaults(domainPath);
    defaults.setValue("old", "value");
    defaults.synchronize();
    SettingsTransfer transfer(defaults, dir + "/support", "1.1");
    ASSERT_TRUE(transfer.stage(QVariantMap{{"imported", qint64(7)}}).ok());

    bool checked = false;
    transfer.setRemoveFile([&](const QString& path) {
        EXPECT_EQ(parseFile(domainPath).toMap(), (QVariantMap{{"imported", qint64(7)}}));
        checked = true;
        return QFile::remove(path);
    });
    transfer.applyPending();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(QFile::exists(transfer.pendingFilePath()));
    EXPECT_EQ(PlistUserDefaults(domainPath).persistentDomain(), (QVariantMap{{"imported", qint64(7)}}));
}

TEST_F(TransferFixture, AFailedDeleteDoesNotApplyTheFileAgain) {
    ASSERT_TRUE(transfer.stage(QVariantMap{{"imported", true}}).ok());
    bool deletable = false;
    transfer.setRemoveFile([&](const QString& path) { return deletable && QFile::remove(path); });

    transfer.applyPending();
    EXPECT_EQ(defaults.value("imported"), QVariant(true));
    ASSERT_TRUE(QFile::exists(transfer.pendingFilePath()));

    // The user changes a setting; the next start must keep it.
    defaults.setValue("imported", false);
    transfer.applyPending();
    EXPECT_EQ(defaults.value("imported"), QVariant(false));

    deletable = true;
    transfer.applyPending();
    EXPECT_FALSE(QFile::exists(transfer.pendingFilePath()));
    EXPECT_EQ(defaults.persistentDomain(), (QVariantMap{{"imported", false}}));
}

TEST_F(TransferFixture, StagingAgainAfterAFailedDeleteApplies) {
    transfer.setRemoveFile([](const QString&) { return false; });
    ASSERT_TRUE(transfer.stage(SettingsTransfer::resetDictionary()).ok());
    transfer.applyPending();
    defaults.setValue("later", true);
    // The same bytes staged anew are a new request.
    ASSERT_TRUE(transfer.stage(SettingsTransfer::resetDictionary()).ok());
    transfer.applyPending();
    EXPECT_FALSE(defaults.contains("later"));
    // A marker left by a failed delete never travels in an export.
    const QVariantMap file = plist::parse(*transfer.exportData(kNow)).value_or(QVariant()).toMap();
    EXPECT_EQ(file.keys(), QStringList{"__vantrelExport"});
}

qint64 allocated(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return qint64(st.st_blocks) * 512;
}

TEST(SettingsTransferSize, MissingFolderIsZero) {
    EXPECT_EQ(SettingsTransfer::measureDataSize(testing::makeTempDir("size-missing") + "/nothing"), 0);
    EXPECT_EQ(SettingsTransfer::measureDataSize(QString()), 0);
}

TEST(SettingsTransferSize, SumsRegularFilesAndNeverFollowsLinks) {
    const QString dir = testing::makeTempDir("size");
    const QString data = dir + "/Vantrel";
    const QString outside = dir + "/outside";
    writeFile(data + "/a.json", QByteArray(10000, 'a'));
    writeFile(data + "/.hidden", QByteArray(3000, 'h'));
    writeFile(data + "/deep/er/b.bin", QByteArray(70000, 'b'));
    writeFile(outside + "/big.bin", QByteArray(500000, 'x'));
    ASSERT_TRUE(QFile::link(outside + "/big.bin", data + "/link-to-file"));
    ASSERT_TRUE(QFile::link(outside, data + "/deep/link-to-folder"));
    ASSERT_TRUE(QFile::link(data, data + "/loop"));

    const qint64 expected =
        allocated(data + "/a.json") + allocated(data + "/.hidden") + allocated(data + "/deep/er/b.bin");
    ASSERT_GT(expected, 0);
    EXPECT_EQ(SettingsTransfer::measureDataSize(data), expected);

    // A data folder that is itself a link is not followed either.
    ASSERT_TRUE(QFile::link(outside, dir + "/linked-support"));
    EXPECT_EQ(SettingsTransfer::measureDataSize(dir + "/linked-support"), 0);
}

TEST(SettingsTransferSize, ResultArrivesOnTheMainLoop) {
    const QString dir = testing::makeTempDir("size-async");
    writeFile(dir + "/f", QByteArray(5000, 'f'));
    MemoryUserDefaults defaults;
    SettingsTransfer transfer(defaults, dir, "1.1");
    VirtualMainLoop loop;

    std::optional<qint64> inlineResult;
    transfer.setBackgroundRunner([](std::function<void()> work) { work(); });
    transfer.dataSize(loop, [&](qint64 size) { inlineResult = size; });
    EXPECT_FALSE(inlineResult); // delivered through the loop, never directly
    loop.runPending();
    EXPECT_EQ(inlineResult, allocated(dir + "/f"));

    // The real runner: a pool thread measures, the loop delivers.
    SettingsTransfer pooled(defaults, dir, "1.1");
    std::optional<qint64> pooledResult;
    pooled.dataSize(loop, [&](qint64 size) { pooledResult = size; });
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(pooledResult);
    loop.runPending();
    EXPECT_EQ(pooledResult, inlineResult);
}

} // namespace
} // namespace vantrel

namespace vantrel {
namespace {

// At quit the loop goes soon after the transfer object: a measurement that
// had not begun by then must never run, or it would post to a loop that is gone.
TEST(SettingsTransferSize, AMeasurementNotYetBegunNeverRunsOnceTheTransferIsGone) {
    const QString dir = testing::makeTempDir("size-quit");
    MemoryUserDefaults defaults;
    auto loop = std::make_unique<VirtualMainLoop>();
    std::vector<std::function<void()>> jobs;
    bool delivered = false;
    {
        SettingsTransfer transfer(defaults, dir, "1.1");
        transfer.setBackgroundRunner([&](std::function<void()> work) { jobs.push_back(std::move(work)); });
        transfer.dataSize(*loop, [&](qint64) { delivered = true; });
    }
    loop.reset();
    for (auto& job : jobs) job();
    EXPECT_FALSE(delivered);
}

} // namespace
} // namespace vantrel
