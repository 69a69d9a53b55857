#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "kit/base/result.h"
#include "kit/base/work_gate.h"

class QWidget;

namespace vantrel {

class MainLoop;
class UserDefaults;

struct TransferError {
    QString message;
    const QString& localizedDescription() const { return message; }
};

// Moves the whole defaults domain out to one file and back. An import or a
// reset is only staged in a file; applyPending() puts it in place at the very
// start of the next run, before any store reads its settings.
class SettingsTransfer {
public:
    // `applicationSupport` is the app's own data folder; `shortVersion` is
    // recorded in exports ("1.0" when empty).
    SettingsTransfer(UserDefaults& defaults, QString applicationSupport, QString shortVersion);
    // Waits for a measurement under way; one not yet begun never runs.
    ~SettingsTransfer();
    SettingsTransfer(const SettingsTransfer&) = delete;
    SettingsTransfer& operator=(const SettingsTransfer&) = delete;

    static inline const QString kExportKey = QStringLiteral("__vantrelExport");
    static inline const QString kResetKey = QStringLiteral("__vantrelReset");
    static inline const QString kPendingFileName = QStringLiteral("Pending Settings.plist");
    // Settings take kilobytes; files past these are no settings of ours. Both
    // become the defaults domain, so neither may exceed what the defaults read.
    static constexpr qint64 kImportFileLimit = 16 * 1024 * 1024;
    static constexpr qint64 kPendingFileLimit = 16 * 1024 * 1024;
    static inline const QString kNotSettingsMessage =
        QStringLiteral("This file isn't Vantrel settings. Choose a file made with Export Settings.");
    static inline const QString kNothingToExportMessage =
        QStringLiteral("There are no settings to export yet.");
    static inline const QString kSavePanelMessage =
        QStringLiteral("Every tool's settings. Your files, history and snippets aren't included.");

    // The export file's bytes (binary property list), or nothing when no
    // domain has ever been stored or it can't be serialised.
    std::optional<QByteArray> exportData(const QDateTime& now) const;
    static QString suggestedFileName(const QDateTime& now);

    // Asks where to save: the chosen path, or nothing when cancelled.
    using AskForSavePath = std::function<std::optional<QString>(
        QWidget* window, const QString& suggestedName, const QString& message)>;
    // Replaces the save dialog (tests).
    void setAskForSavePath(AskForSavePath ask) { m_askForSavePath = std::move(ask); }
    // Asks for a file and writes the export there atomically. Returns the text
    // to show as an error; nothing on success and on cancel.
    std::optional<QString> exportTo(QWidget* window, const QDateTime& now) const;

    // The file's top-level dictionary when it is one of our exports.
    Result<QVariantMap, TransferError> readImport(const QString& path) const;
    // Writes the dictionary as the staged file, replacing an earlier one.
    Status<TransferError> stage(const QVariantMap& dictionary) const;
    static QVariantMap resetDictionary() { return {{kResetKey, true}}; }

    // Puts a staged import or reset in place. Never fails: a missing or
    // broken staged file leaves the current settings as they are.
    void applyPending() const;

    // Bytes allocated to the regular files under `folder`; symbolic links are
    // never followed, unreadable entries add nothing, a missing folder gives 0.
    static qint64 measureDataSize(const QString& folder);
    // Measures the data folder off the main thread and hands the result to
    // `done` through `loop`. `loop` must outlive this object; a view that
    // may close first should guard `done` (QPointer).
    void dataSize(MainLoop& loop, std::function<void(qint64)> done) const;
    // Where background work runs; a thread pool by default (tests run it inline).
    using BackgroundRunner = std::function<void(std::function<void()>)>;
    void setBackgroundRunner(BackgroundRunner runner) { m_background = std::move(runner); }

    QString pendingFilePath() const;
    // Deletes the staged file; replaceable so tests can make the delete fail.
    void setRemoveFile(std::function<bool(const QString&)> remove) { m_removeFile = std::move(remove); }

private:
    UserDefaults& m_defaults;
    QString m_applicationSupport;
    QString m_shortVersion;
    AskForSavePath m_askForSavePath;
    BackgroundRunner m_background;
    std::function<bool(const QString&)> m_removeFile;
    // At quit the loop goes soon after this object: no measurement may post to it then.
    WorkGate m_measuring;
};

} // namespace vantrel
