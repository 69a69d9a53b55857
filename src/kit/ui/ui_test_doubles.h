#pragma once

// Store doubles for the kit's view tests.

#include "kit/ui/view_environment.h"
#include "kit/ui/widgets.h"

#include <QObject>
#include <QSet>

namespace vantrel::testing {

// Favourites as the app settings keep them; a part of a combined page counts as that page.
class FakeAppSettings : public QObject {
    Q_OBJECT
public:
    QSet<ToolID> favourites;
    int toggles = 0;

    static ToolID pageOf(ToolID tool) { return vantrel::parent(tool).value_or(tool); }
    bool isFavourite(ToolID tool) const { return favourites.contains(pageOf(tool)); }
    void toggleFavourite(ToolID tool) {
        ++toggles;
        ToolID page = pageOf(tool);
        if (!favourites.remove(page)) favourites.insert(page);
        Q_EMIT changed();
    }
    FavouritesAccess access() {
        return {[this](ToolID t) { return isFavourite(t); }, [this](ToolID t) { toggleFavourite(t); }, this};
    }

Q_SIGNALS:
    void changed();
};

class FakeDirectory : public QObject {
    Q_OBJECT
public:
    QHash<ToolID, QString> lines;
    void setLine(ToolID tool, const QString& line) {
        lines[tool] = line;
        Q_EMIT changed();
    }
    ToolStatusAccess access() {
        return {[this](ToolID t) { return lines.value(t, QStringLiteral("Off")); }, this};
    }

Q_SIGNALS:
    void changed();
};

// One stored value with change announcements, as a tool's setting.
class FakeSetting : public QObject {
    Q_OBJECT
public:
    bool value = false;
    int writes = 0;
    void set(bool v) {
        ++writes;
        if (v == value) return;
        value = v;
        Q_EMIT changed();
    }
    Binding<bool> binding() {
        return {[this] { return value; }, [this](bool v) { set(v); }, this};
    }

Q_SIGNALS:
    void changed();
};

} // namespace vantrel::testing
