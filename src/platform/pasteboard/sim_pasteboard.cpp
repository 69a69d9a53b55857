#include "platform/pasteboard/sim_pasteboard.h"

#include <QUrl>

namespace vantrel {

std::int64_t SimPasteboard::changeCount() const {
    std::lock_guard lock(m_mutex);
    return m_count;
}

QStringList SimPasteboard::types() {
    std::lock_guard lock(m_mutex);
    QStringList out;
    for (const auto& item : m_items)
        for (const auto& entry : item)
            if (!out.contains(entry.type)) out << entry.type;
    return out;
}

std::optional<QByteArray> SimPasteboard::data(const QString& type, std::int64_t limit) {
    std::function<void()> hook;
    {
        std::lock_guard lock(m_mutex);
        ++m_reads;
        hook = std::move(m_readHook);
        m_readHook = nullptr;
    }
    if (hook) hook();
    std::lock_guard lock(m_mutex);
    for (const auto& item : m_items)
        for (const auto& entry : item)
            if (entry.type == type) {
                if (limit >= 0 && entry.data.size() > limit) return entry.data.left(limit + 1);
                return entry.data;
            }
    return std::nullopt;
}

std::vector<QString> SimPasteboard::filePaths() {
    std::lock_guard lock(m_mutex);
    std::vector<QString> out;
    for (const auto& item : m_items)
        for (const auto& entry : item)
            if (entry.type == QLatin1String(pasteboard_types::kFileURL)) {
                QUrl url(QString::fromUtf8(entry.data));
                if (url.isLocalFile()) out.push_back(url.toLocalFile());
            }
    return out;
}

std::optional<std::int64_t> SimPasteboard::write(const std::vector<PasteboardItemData>& items) {
    std::lock_guard lock(m_mutex);
    ++m_count; // clearing steps the count
    m_items.clear();
    if (m_refuseNext) {
        m_refuseNext = false;
        m_log << QStringLiteral("refused");
        return std::nullopt;
    }
    m_items = items;
    ++m_count;
    QStringList types;
    if (!items.empty())
        for (const auto& entry : items.front()) types << entry.type;
    m_log << QStringLiteral("write ") + types.join(u' ');
    return m_count;
}

void SimPasteboard::appWrite(std::vector<PasteboardItemData> items) {
    std::lock_guard lock(m_mutex);
    m_items = std::move(items);
    ++m_count;
}

void SimPasteboard::appWriteText(const QString& text) {
    appWrite({{{QString::fromLatin1(pasteboard_types::kPlainText), text.toUtf8()}}});
}

void SimPasteboard::refuseNextWrite() {
    std::lock_guard lock(m_mutex);
    m_refuseNext = true;
}

void SimPasteboard::onNextRead(std::function<void()> hook) {
    std::lock_guard lock(m_mutex);
    m_readHook = std::move(hook);
}

std::vector<PasteboardItemData> SimPasteboard::items() const {
    std::lock_guard lock(m_mutex);
    return m_items;
}

std::optional<QString> SimPasteboard::text() const {
    std::lock_guard lock(m_mutex);
    for (const auto& item : m_items)
        for (const auto& entry : item)
            if (entry.type == QLatin1String(pasteboard_types::kPlainText)) return QString::fromUtf8(entry.data);
    return std::nullopt;
}

QStringList SimPasteboard::log() const {
    std::lock_guard lock(m_mutex);
    return m_log;
}

int SimPasteboard::readCount() const {
    std::lock_guard lock(m_mutex);
    return m_reads;
}

} // namespace vantrel
