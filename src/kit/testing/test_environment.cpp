#include "kit/testing/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace vantrel::testing {

namespace {
std::unique_ptr<QTemporaryDir>& home() {
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void setEnv(const char* name, const QString& value) {
    ::setenv(name, QFile::encodeName(value).constData(), 1);
}
} // namespace

void isolateEnvironment() {
    // Outside /tmp: the safety policy treats system roots as off limits.
    const QString base = QDir::homePath() + "/.cache/vantrel-tests";
    QDir().mkpath(base);
    home() = std::make_unique<QTemporaryDir>(base + "/home-XXXXXX");
    const QString h = home()->path();
    for (const char* sub : {".config", ".local/share", ".cache", ".local/state", "run"}) QDir(h).mkpath(sub);
    QFile::setPermissions(h + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setEnv("HOME", h);
    setEnv("XDG_CONFIG_HOME", h + "/.config");
    setEnv("XDG_DATA_HOME", h + "/.local/share");
    setEnv("XDG_CACHE_HOME", h + "/.cache");
    setEnv("XDG_STATE_HOME", h + "/.local/state");
    setEnv("XDG_RUNTIME_DIR", h + "/run");
    ::unsetenv("VANTREL_SIM");
    // Never the machine's own desktop: no display, and buses and a sound
    // server nobody answers, unless a test starts its own and names it.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    setEnv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + h + "/run/no-system-bus");
    setEnv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + h + "/run/no-session-bus");
    setEnv("PULSE_SERVER", "unix:" + h + "/run/no-pulse");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) setEnv("QT_QPA_PLATFORM", "offscreen");
}

QString testHome() { return home() ? home()->path() : QDir::homePath(); }

QString makeTempDir(const QString& name) {
    static int counter = 0;
    const QString path = testHome() + "/tmp/" + name + "-" + QString::number(++counter);
    QDir().mkpath(path);
    return path;
}

QString screenshotDir() {
    QString build = qEnvironmentVariable("VANTREL_BUILD_DIR");
    // Test programs live in the build folder's bin/.
    if (build.isEmpty()) build = QCoreApplication::applicationDirPath() + "/..";
    const QString dir = QDir::cleanPath(build + "/screenshots");
    QDir().mkpath(dir);
    return dir;
}

QString sourceDir() {
    QString src = qEnvironmentVariable("VANTREL_SOURCE_DIR");
    return src.isEmpty() ? QStringLiteral(VANTREL_SOURCE_DIR_DEFAULT) : src;
}

} // namespace vantrel::testing
