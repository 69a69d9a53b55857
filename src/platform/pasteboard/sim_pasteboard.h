#pragma once

#include "platform/pasteboard/pasteboard.h"

#include <QStringList>
#include <functional>
#include <mutex>

namespace vantrel {

// The simulated Mac's general pasteboard: in memory, scriptable by tests
// (other apps' copies, a refused write, a change while it is read) and with
// a log of what the app wrote. Thread-safe.
class SimPasteboard final : public Pasteboard {
public:
    std::int64_t changeCount() const override;
    QStringList types() override;
    std::optional<QByteArray> data(const QString& type, std::int64_t limit) override;
    std::vector<QString> filePaths() override;
    std::optional<std::int64_t> write(const std::vector<PasteboardItemData>& items) override;

    // Another app copies: replaces the content and steps the count.
    void appWrite(std::vector<PasteboardItemData> items);
    // Convenience: another app copies one plain text.
    void appWriteText(const QString& text);
    // The next write of the app is refused (the content is cleared all the same).
    void refuseNextWrite();
    // Runs once, during the next data read (another app copies meanwhile).
    void onNextRead(std::function<void()> hook);

    std::vector<PasteboardItemData> items() const;
    // The plain text of the first item that has one.
    std::optional<QString> text() const;
    // One line per write of the app: "write <types of the first item>" or "refused".
    QStringList log() const;
    int readCount() const;

private:
    mutable std::mutex m_mutex;
    std::int64_t m_count = 1;
    std::vector<PasteboardItemData> m_items;
    bool m_refuseNext = false;
    std::function<void()> m_readHook;
    QStringList m_log;
    int m_reads = 0;
};

} // namespace vantrel
