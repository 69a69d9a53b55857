#pragma once

// Watches the simulated Mac's shared state file and hands its "audio" section
// to the simulated audio hardware whenever another process rewrites it (a
// helper plugs in a device, unplugs one, starts a player).

#include <QObject>
#include <QString>
#include <functional>
#include <nlohmann/json_fwd.hpp>

class QFileSystemWatcher;

namespace vantrel {

class SimAudio;

class SimAudioLiveState : public QObject {
    Q_OBJECT
public:
    // `read` gives the whole shared state (the file is replaced, not edited, so its folder is watched).
    SimAudioLiveState(SimAudio& audio, QString filePath, std::function<nlohmann::json()> read, QObject* parent = nullptr);
    // Reads the state now and applies its "audio" section when it changed.
    void reload();
    int applied() const { return m_applied; }

Q_SIGNALS:
    void appliedState();

private:
    SimAudio& m_audio;
    QString m_path;
    std::function<nlohmann::json()> m_read;
    QFileSystemWatcher* m_watcher;
    std::string m_last;
    int m_applied = 0;
};

} // namespace vantrel
