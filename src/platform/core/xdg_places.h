#pragma once

#include "platform/core/places.h"

#include <QProcessEnvironment>
#include <QString>

namespace vantrel {

// Places on a Linux desktop: the home-folder places map to their XDG
// counterparts; places a Linux machine lacks (/Applications, /Library,
// ~/Library, ~/Applications) live in the simulated Mac's folder tree.
class XdgPlaces final : public Places {
public:
    // `environment` is read once here; later changes to it are not seen.
    explicit XdgPlaces(QString simulatedRoot,
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    QString path(Place place) const override;
    QString resolveMacPath(const QString& macPath) const override;
    QString simulatedRoot() const override { return m_root; }

private:
    QString m_root;
    QString m_home;
    QString m_userName;
    QString m_data;
    QString m_config;
    QString m_cache;
    QString m_state;
    QString m_runtime;
};

} // namespace vantrel
