#include "app/vantrel_app.h"

int main(int argc, char** argv) {
    vantrel::VantrelApp::main(argc, argv);
    return 0;
}
