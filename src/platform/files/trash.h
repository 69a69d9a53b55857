#pragma once

// The freedesktop Trash, the one that file managers read: an item on the
// data folder's file system goes to the home Trash, any other to its
// volume's own Trash at the volume's top. Moves never replace anything and
// never copy; every operation reports its problem as text.

#include "kit/base/result.h"

#include <QString>
#include <functional>

namespace vantrel {

class Trash {
public:
    // `homeTrash` is $XDG_DATA_HOME/Trash (its files/ and info/ folders).
    explicit Trash(QString homeTrash);
    virtual ~Trash() = default;

    // Moves the item into the Trash with its record; the place it now has.
    virtual Result<QString> moveToTrash(const QString& path) const;
    // Moves a trashed item back to `original` (never over something there)
    // and drops its record.
    virtual Status<> putBack(const QString& trashedPath, const QString& original) const;
    // Deletes a trashed item and its record for good; folders are emptied
    // without following links or entering another file system.
    virtual Status<> remove(const QString& trashedPath) const;
    // The item lies directly in the files/ folder of a Trash: the home one,
    // or a `.Trash/<uid>` or `.Trash-<uid>` at the top of its volume.
    virtual bool isTrashedItem(const QString& path) const;

    const QString& homeTrash() const { return m_home; }
    // A test's hook, called after a move's checks and before the move itself.
    std::function<void(const QString& path)> beforeMove;

    static QString volumeHasNoTrash();

private:
    Result<QString> trashFolderFor(const QString& path) const;
    QString m_home;
};

} // namespace vantrel
