#pragma once

#include <QString>

namespace vantrel::testing {

// The temporary home every test process runs in. HOME and the XDG folders
// point inside it, so tests never see each other's settings, sockets or data.
QString testHome();

// A fresh empty folder inside the test home.
QString makeTempDir(const QString& name);

// Where screenshots of rendered views go (build folder's screenshots/).
QString screenshotDir();

// The source tree, for fixtures.
QString sourceDir();

// Points HOME and XDG_* at a new temporary folder. Called by the test mains.
void isolateEnvironment();

} // namespace vantrel::testing

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
