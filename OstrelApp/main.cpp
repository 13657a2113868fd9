// The `ostrel` program: the app's part on a terminal, over the data folder.
#include <iostream>
#include <string>
#include <vector>

#include "OstrelApp/Program.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return ostrel::app::runProgram(arguments, std::cin, std::cout, std::cerr);
}
