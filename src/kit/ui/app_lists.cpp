#include "kit/ui/app_lists.h"

#include <QCache>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantrel {

namespace {
QCache<QString, QImage>& iconCache() {
    static QCache<QString, QImage> cache(5000);
    return cache;
}

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("divider"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), separatorColor(colorScheme(this)));
    }
};
} // namespace

QString DesktopAppLookup::displayName(const QString& path) const {
    QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

QImage DesktopAppLookup::icon(const QString& path) const {
    static QFileIconProvider provider;
    return provider.icon(QFileInfo(path)).pixmap(64, 64).toImage();
}

QImage cachedFileIcon(const AppLookup& workspace, const QString& path) {
    if (QImage* hit = iconCache().object(path)) return *hit;
    QImage image = workspace.icon(path);
    iconCache().insert(path, new QImage(image));
    return image;
}

void clearFileIconCache() { iconCache().clear(); }

QString appDisplayName(const AppLookup& workspace, const QString& bundleID) {
    auto path = workspace.applicationPath(bundleID);
    if (!path) return bundleID;
    QString name = workspace.displayName(*path);
    if (name.endsWith(QStringLiteral(".app"))) name.chop(4);
    return name;
}

std::optional<QPixmap> smallAppIcon(const AppLookup& workspace, const QString& bundleID) {
    auto path = workspace.applicationPath(bundleID);
    if (!path) return std::nullopt;
    QImage icon = cachedFileIcon(workspace, *path);
    return QPixmap::fromImage(icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QStringList appendingApps(QStringList list, const QStringList& chosen) {
    for (const QString& id : chosen)
        if (!list.contains(id)) list.append(id);
    return list;
}

QStringList removingApp(QStringList list, const QString& bundleID) {
    list.removeAll(bundleID);
    return list;
}

bool rowHasDivider(const QStringList& list, int index) {
    return index > 0 && index < list.size() && list[index] != list.first();
}

AppIcon::AppIcon(const AppLookup& workspace, const QString& bundleID, double size, QWidget* parent)
    : QWidget(parent), m_size(size) {
    if (auto path = workspace.applicationPath(bundleID)) m_image = cachedFileIcon(workspace, *path);
    if (m_image.isNull()) {
        // Unknown apps take no space and show no placeholder.
        setFixedSize(0, 0);
        hide();
    } else {
        setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize AppIcon::sizeHint() const { return isEmpty() ? QSize(0, 0) : QSize(int(m_size), int(m_size)); }

void AppIcon::paintEvent(QPaintEvent*) {
    if (m_image.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(m_size, m_size), Qt::KeepAspectRatio);
    QRectF target((m_size - fitted.width()) / 2, (m_size - fitted.height()) / 2, fitted.width(), fitted.height());
    p.drawImage(target, m_image);
}

AppChip::AppChip(const AppLookup& workspace, const QString& bundleID, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(5);
    auto* icon = new AppIcon(workspace, bundleID, 16, this);
    if (!icon->isEmpty()) row->addWidget(icon, 0, Qt::AlignVCenter);
    m_name = new TextLabel(appDisplayName(workspace, bundleID), TextStyle::caption, Tone::primary, this);
    row->addWidget(m_name, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = QRectF(rect());
    p.fillPath(roundedRectPath(r, r.height() / 2), fillColor(FillLevel::quaternary, colorScheme(this)));
}

AppListPopover::AppListPopover(const AppLookup& workspace, const QString& title, const QString& detail,
                               const Binding<QStringList>& bundleIDs, std::function<QStringList(bool)> chooseApps,
                               QWidget* parent)
    : QFrame(parent), m_workspace(workspace), m_list(bundleIDs), m_choose(std::move(chooseApps)) {
    setObjectName(QStringLiteral("appListPopover"));
    setFixedWidth(320);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(new TextLabel(title, TextStyle::headline, Tone::primary, this));
    auto* detailLabel = new TextLabel(detail, TextStyle::caption, Tone::secondary, this);
    detailLabel->setWraps(true);
    column->addWidget(detailLabel);
    m_rows = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    column->addWidget(m_rows);
    auto* addRow = new QHBoxLayout();
    addRow->addStretch(1);
    m_add = new KitButton(QStringLiteral("Add App"), ButtonStyle::standard, this);
    m_add->setSymbol(QStringLiteral("plus"), Tone::primary);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (!m_choose) return;
        QStringList chosen = m_choose(true);
        if (chosen.isEmpty()) return; // cancelled
        m_list.write(appendingApps(m_list.value(), chosen));
        refresh();
    });
    addRow->addWidget(m_add);
    column->addLayout(addRow);
    onChanged(bundleIDs.source, this, [this] { refresh(); });
    refresh();
}

void AppListPopover::refresh() {
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deleted later: the clicked button may belong to it.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QStringList list = m_list.value();
    if (list.isEmpty()) {
        auto* empty = new TextLabel(QStringLiteral("No apps yet."), TextStyle::body, Tone::tertiary, m_rows);
        empty->setContentsMargins(0, 6, 0, 6);
        m_rowsLayout->addWidget(empty);
        return;
    }
    for (int i = 0; i < list.size(); ++i) {
        const QString id = list[i];
        if (rowHasDivider(list, i)) m_rowsLayout->addWidget(new Divider(m_rows));
        auto* row = new QWidget(m_rows);
        row->setObjectName(QStringLiteral("appRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 6, 0, 6);
        layout->setSpacing(8);
        auto* icon = new AppIcon(m_workspace, id, 20, row);
        if (!icon->isEmpty()) layout->addWidget(icon);
        auto* name = new TextLabel(appDisplayName(m_workspace, id), TextStyle::body, Tone::primary, row);
        name->setOneLine(Qt::ElideRight);
        layout->addWidget(name, 1);
        auto* remove = new KitButton(QStringLiteral("Remove"), ButtonStyle::standard, row);
        remove->setSmall(true);
        connect(remove, &QPushButton::clicked, this, [this, id] {
            m_list.write(removingApp(m_list.value(), id));
            refresh();
        });
        layout->addWidget(remove);
        m_rowsLayout->addWidget(row);
    }
}

std::vector<KitButton*> AppListPopover::removeButtons() const {
    std::vector<KitButton*> out;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        QWidget* row = m_rowsLayout->itemAt(i)->widget();
        if (!row || row->objectName() != QStringLiteral("appRow")) continue;
        for (auto* b : row->findChildren<KitButton*>())
            if (b->text() == QStringLiteral("Remove")) out.push_back(b);
    }
    return out;
}

int AppListPopover::dividerCount() const {
    int n = 0;
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (auto* w = m_rowsLayout->itemAt(i)->widget(); w && w->objectName() == QStringLiteral("divider")) ++n;
    return n;
}

} // namespace vantrel
