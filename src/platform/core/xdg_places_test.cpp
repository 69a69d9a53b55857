#include "platform/core/xdg_places.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

QProcessEnvironment environment(std::initializer_list<std::pair<const char*, const char*>> vars) {
    QProcessEnvironment env;
    for (const auto& [k, v] : vars) env.insert(k, v);
    return env;
}

const QProcessEnvironment kFull = environment({{"HOME", "/home/ann"},
                                               {"USER", "ann"},
                                               {"XDG_DATA_HOME", "/x/data"},
                                               {"XDG_CONFIG_HOME", "/x/config"},
                                               {"XDG_CACHE_HOME", "/x/cache"},
                                               {"XDG_STATE_HOME", "/x/state/"},
                                               {"XDG_RUNTIME_DIR", "/run/user/1000"}});

} // namespace

TEST(XdgPlaces, PlacesFollowTheXdgVariables) {
    const XdgPlaces places("/sim", kFull);
    const std::pair<Place, const char*> cases[] = {
        {Place::home, "/home/ann"},
        {Place::applicationSupport, "/x/data"},
        {Place::caches, "/x/cache"},
        {Place::logs, "/x/state"},
        {Place::preferences, "/x/config"},
        {Place::trash, "/x/data/Trash/files"},
        {Place::userLibrary, "/sim/home/Library"},
        {Place::applications, "/sim/Applications"},
        {Place::userApplications, "/sim/home/Applications"},
        {Place::systemLibrary, "/sim/Library"},
        {Place::desktop, "/home/ann/Desktop"},
        {Place::documents, "/home/ann/Documents"},
        {Place::downloads, "/home/ann/Downloads"},
        {Place::pictures, "/home/ann/Pictures"},
        {Place::movies, "/home/ann/Videos"},
        {Place::music, "/home/ann/Music"},
        {Place::runtime, "/run/user/1000"},
    };
    for (const auto& [place, expected] : cases) EXPECT_EQ(places.path(place), expected) << int(place);
    EXPECT_EQ(places.simulatedRoot(), "/sim");
}

TEST(XdgPlaces, UnsetEmptyOrRelativeVariablesTakeTheXdgDefaults) {
    const XdgPlaces places("/sim/", environment({{"HOME", "/home/bo"},
                                                 {"USER", "bo"},
                                                 {"XDG_DATA_HOME", ""},
                                                 {"XDG_CONFIG_HOME", "relative/config"}}));
    EXPECT_EQ(places.path(Place::applicationSupport), "/home/bo/.local/share");
    EXPECT_EQ(places.path(Place::preferences), "/home/bo/.config");
    EXPECT_EQ(places.path(Place::caches), "/home/bo/.cache");
    EXPECT_EQ(places.path(Place::logs), "/home/bo/.local/state");
    EXPECT_EQ(places.path(Place::trash), "/home/bo/.local/share/Trash/files");
    EXPECT_EQ(places.path(Place::runtime), "/home/bo/.cache/vantrel-runtime");
    EXPECT_EQ(places.simulatedRoot(), "/sim");
}

TEST(XdgPlaces, ResolvesMacPaths) {
    const XdgPlaces places("/sim", kFull);
    const std::pair<const char*, const char*> cases[] = {
        {"~", "/home/ann"},
        {"~/", "/home/ann"},
        {"~/Library/Application Support/Vantrel/x.json", "/x/data/Vantrel/x.json"},
        {"~/Library/Caches", "/x/cache"},
        {"~/Library/Logs/Vantrel", "/x/state/Vantrel"},
        {"~/Library/Preferences/com.apple.dock.plist", "/x/config/com.apple.dock.plist"},
        {"~/.Trash/old.txt", "/x/data/Trash/files/old.txt"},
        {"~/Library/Keychains", "/sim/home/Library/Keychains"},
        {"~/Library", "/sim/home/Library"},
        {"~/LibraryX", "/home/ann/LibraryX"},
        {"~/Applications/Tool.app", "/sim/home/Applications/Tool.app"},
        {"~/Documents/a.txt", "/home/ann/Documents/a.txt"},
        {"~/Movies/clip.mov", "/home/ann/Videos/clip.mov"},
        {"/Users/ann/Library/Caches/z", "/x/cache/z"},
        {"/Users/ann/Desktop", "/home/ann/Desktop"},
        {"/Users/someone/Desktop", "/sim/Users/someone/Desktop"},
        {"/Applications/Safari.app", "/sim/Applications/Safari.app"},
        {"/Applications", "/sim/Applications"},
        {"/Library/Audio/Plug-Ins", "/sim/Library/Audio/Plug-Ins"},
        {"/System/Applications/Mail.app", "/sim/System/Applications/Mail.app"},
        {"/Volumes/Backup", "/sim/Volumes/Backup"},
        {"/ApplicationsX", "/ApplicationsX"},
        {"/tmp/file", "/tmp/file"},
        {"/usr/bin/mdfind", "/usr/bin/mdfind"},
        // ".." is folded first, so it names the Mac path it really means.
        {"/Applications/../etc/passwd", "/etc/passwd"},
        {"~/Library/Caches/../../Documents", "/home/ann/Documents"},
        {"~/../bob", "/home/bob"},
        {"~/./Library//Caches/", "/x/cache"},
        {"relative/path", "relative/path"},
        {"", ""},
    };
    for (const auto& [mac, expected] : cases) EXPECT_EQ(places.resolveMacPath(mac), expected) << mac;
}
