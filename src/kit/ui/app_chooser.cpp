#include "kit/ui/app_chooser.h"

#include "kit/base/checked_file.h"

#include "platform/core/property_list.h"

#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

std::optional<QString> bundleIdentifierOf(const QString& bundlePath) {
    constexpr qint64 kInfoPlistLimit = 16 * 1024 * 1024;
    const auto read = readOutsideFile(bundlePath + QStringLiteral("/Contents/Info.plist"), kInfoPlistLimit, FollowLinks::yes);
    if (!read) return std::nullopt;
    auto parsed = plist::parse(read.value());
    if (!parsed) return std::nullopt;
    QString id = parsed->toMap().value(QStringLiteral("CFBundleIdentifier")).toString();
    if (id.isEmpty()) return std::nullopt;
    return id;
}

AppChooserDialog::AppChooserDialog(const QString& applicationsFolder, bool multiple, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("appChooser"));
    setWindowTitle(QStringLiteral("Choose Apps"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Only application bundles are offered; bundles inside bundles are not.
    QStringList bundles;
    QDirIterator it(applicationsFolder, {QStringLiteral("*.app")}, QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString path = it.next();
        if (path.mid(applicationsFolder.size()).count(QStringLiteral(".app/")) > 0) continue;
        bundles << path;
    }
    bundles.sort(Qt::CaseInsensitive);
    for (const QString& path : bundles) {
        auto* item = new QListWidgetItem(QFileInfo(path).completeBaseName(), m_list);
        item->setData(Qt::UserRole, path);
    }
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    m_confirm = buttons->addButton(multiple ? QStringLiteral("Add") : QStringLiteral("Choose"),
                                   QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, 360);
}

QStringList AppChooserDialog::chosenBundleIDs() const {
    QStringList ids;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        if (!item->isSelected()) continue;
        if (auto id = bundleIdentifierOf(item->data(Qt::UserRole).toString())) ids << *id;
    }
    return ids;
}

QStringList chooseAppBundleIDs(const QString& applicationsFolder, bool multiple, QWidget* parent) {
    AppChooserDialog dialog(applicationsFolder, multiple, parent);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.chosenBundleIDs();
}

} // namespace vantrel
