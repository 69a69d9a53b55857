#pragma once

#include "platform/pasteboard/pasteboard.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <mutex>

namespace vantrel {

// The X11 CLIPBOARD selection (not PRIMARY) as the general pasteboard. The
// change count steps on every change Qt reports for it; writes go through
// QClipboard on the main thread; reads run on the caller's worker through an
// X connection of their own, so the main thread never waits for another
// app. Needs Qt on xcb; construct on the main thread.
class X11Pasteboard final : public QObject, public Pasteboard {
public:
    X11Pasteboard();
    ~X11Pasteboard() override;

    std::int64_t changeCount() const override { return m_count.load(); }
    QStringList types() override;
    std::optional<QByteArray> data(const QString& type, std::int64_t limit) override;
    std::vector<QString> filePaths() override;
    std::optional<std::int64_t> write(const std::vector<PasteboardItemData>& items) override;

    // The X selection target that carries a pasteboard type, and back.
    static QString targetForType(const QString& type);
    static std::optional<QString> typeForTarget(const QString& target);

    struct Reader;

private:
    std::atomic<std::int64_t> m_count{1};
    std::mutex m_readMutex;
    std::unique_ptr<Reader> m_reader;
};

} // namespace vantrel
