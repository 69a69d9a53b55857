#include "app/vantrel_app.h"
#include "kit/catalog/tool_id.h"

// The app with every tool offered, the held-back ones included; for tests only.
int main(int argc, char** argv) {
    vantrel::releaseHeldBackTools();
    vantrel::VantrelApp::main(argc, argv);
    return 0;
}
