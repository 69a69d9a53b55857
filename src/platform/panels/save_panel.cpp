#include "platform/panels/save_panel.h"

#include "platform/dbus/dbus_bus.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace vantrel {

namespace {

bool hasAllowedType(const QString& path, const QStringList& types) {
    if (types.isEmpty()) return true;
    const QString suffix = QFileInfo(path).suffix();
    for (const QString& t : types)
        if (suffix.compare(t, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The panel adds the first allowed extension when the name has none of them.
QString withAllowedType(const QString& path, const QStringList& types) {
    return hasAllowedType(path, types) ? path : path + QLatin1Char('.') + types.front();
}

class DesktopSavePanel final : public SavePanel {
public:
    explicit DesktopSavePanel(QString address) : m_address(std::move(address)) {}

    std::optional<QString> runModal(const SavePanelRequest& request) override {
        QStringList filters;
        for (const QString& t : request.allowedTypes) filters << t.toUpper() + QStringLiteral(" (*.") + t + QLatin1Char(')');
        const QString start = QDir(QDir::homePath()).filePath(request.proposedName);
        const QString chosen = QFileDialog::getSaveFileName(nullptr, QString(), start, filters.join(QStringLiteral(";;")));
        if (chosen.isEmpty()) return std::nullopt;
        return withAllowedType(chosen, request.allowedTypes);
    }

    void reveal(const QString& path) override {
        if (!m_bus && !m_address.isEmpty()) m_bus = DbusBus::connect(m_address);
        if (m_bus && showItemInFileManager(*m_bus, path)) return;
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    }

private:
    QString m_address;
    std::shared_ptr<DbusBus> m_bus;
};

} // namespace

std::optional<QString> ScriptedSavePanel::runModal(const SavePanelRequest& request) {
    m_shown.push_back(request);
    if (!m_answers.empty()) {
        std::optional<QString> answer = std::move(m_answers.front());
        m_answers.pop_front();
        if (!answer) return std::nullopt;
        return withAllowedType(inFolder(*answer), request.allowedTypes);
    }
    if (m_folder.isEmpty()) return std::nullopt;
    return withAllowedType(inFolder(request.proposedName), request.allowedTypes);
}

QString ScriptedSavePanel::inFolder(const QString& name) const {
    return QDir::isAbsolutePath(name) || m_folder.isEmpty() ? name : QDir(m_folder).filePath(name);
}

bool showItemInFileManager(const DbusBus& bus, const QString& path) {
    DbusBus::Call call;
    call.service = QStringLiteral("org.freedesktop.FileManager1");
    call.path = QStringLiteral("/org/freedesktop/FileManager1");
    call.interface = QStringLiteral("org.freedesktop.FileManager1");
    call.method = QStringLiteral("ShowItems");
    call.arguments = {QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)}, QString()};
    return bus.call(call).has_value();
}

std::unique_ptr<SavePanel> makeDesktopSavePanel(QString sessionAddress) {
    return std::make_unique<DesktopSavePanel>(std::move(sessionAddress));
}

} // namespace vantrel
