#include <iostream>

#include "app/App.h"

namespace app {

int runWindowed(vel::Engine&, const Options&) {
    std::cerr << "vellinor: the window is not built yet; use --headless\n";
    return 1;
}

}  // namespace app
