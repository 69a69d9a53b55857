#include "platform/audio/sim_audio_live_state.h"

#include "platform/audio/sim_audio.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <nlohmann/json.hpp>

namespace vantrel {

SimAudioLiveState::SimAudioLiveState(SimAudio& audio, QString filePath, std::function<nlohmann::json()> read, QObject* parent)
    : QObject(parent), m_audio(audio), m_path(std::move(filePath)), m_read(std::move(read)), m_watcher(new QFileSystemWatcher(this)) {
    const QString folder = QFileInfo(m_path).absolutePath();
    m_watcher->addPath(folder);
    if (QFileInfo::exists(m_path)) m_watcher->addPath(m_path);
    auto changed = [this] {
        if (QFileInfo::exists(m_path) && !m_watcher->files().contains(m_path)) m_watcher->addPath(m_path);
        reload();
    };
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    reload();
}

void SimAudioLiveState::reload() {
    const nlohmann::json state = m_read ? m_read() : nlohmann::json::object();
    if (!state.is_object() || !state.contains("audio") || !state["audio"].is_object()) return;
    std::string text = state["audio"].dump();
    if (text == m_last) return;
    m_last = std::move(text);
    m_audio.applyLiveState(state["audio"]);
    ++m_applied;
    Q_EMIT appliedState();
}

} // namespace vantrel
