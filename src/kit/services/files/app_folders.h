#pragma once

#include <QString>
#include <optional>

namespace vantrel {

class Places;

// Where the app keeps its files: its own subfolder of the user's Application
// Support, Logs and Caches folders. A copy that doesn't carry the release
// bundle identifier (a development or test build) gets folders of its own, so
// it never reads or overwrites the installed release's data. The folders are
// computed once, never created here.
class AppFolders {
public:
    // `bundleID` is the running app's identifier (see detectBundleID);
    // `releaseBundleID` the build's release identifier.
    AppFolders(const Places& places, std::optional<QString> bundleID,
               const QString& releaseBundleID = releaseBundleIdentifier());

    const std::optional<QString>& bundleID() const { return m_bundleID; }
    const QString& applicationSupport() const { return m_applicationSupport; }
    const QString& logs() const { return m_logs; }
    const QString& caches() const { return m_caches; }

    // The build's release bundle identifier.
    static QString releaseBundleIdentifier();

    // The main bundle's identifier when it has one, otherwise the identifier
    // of the app bundle that encloses the executable (the command-line form
    // started through a link).
    static std::optional<QString> detectBundleID(const std::optional<QString>& mainBundleID,
                                                 const QString& executablePath);

    // A name safe to use as one folder or file name component.
    static QString safeName(const QString& text);

    // The identifier of the "<name>.app" bundle holding the executable at
    // Contents/MacOS/<executable>, after resolving links.
    static std::optional<QString> enclosingAppBundleID(const QString& executablePath);

    // The name the menu-bar scanner shows for one of the app's own items.
    static std::optional<QString> ownMenuBarItemName(const QString& windowTitle);

private:
    std::optional<QString> m_bundleID;
    QString m_applicationSupport;
    QString m_logs;
    QString m_caches;
};

// The identifier in a bundle's Contents/Info.plist, if it has one.
std::optional<QString> bundleIdentifierOfBundle(const QString& bundlePath);

} // namespace vantrel
