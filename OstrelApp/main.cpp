// The `ostrel` program: the app's part on a terminal, over the data folder whose names the
// app hands down.
#include <iostream>
#include <string>
#include <vector>

#include "OstrelApp/Program.h"
#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/PlatformNames.h"
#include "platform/core/DataFolder.h"

int main(int argc, char** argv) {
    platform::setAppNames(ostrel::platformNames());
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return ostrel::app::runProgram(arguments, std::cin, std::cout, std::cerr);
}
