// The `ostrel` program: the app's part on a terminal, over the data folder whose names the
// app hands down.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "OstrelApp/Program.h"
#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/PlatformNames.h"
#include "platform/core/DataFolder.h"
#include "platform/core/FileOutputBuffer.h"
#include "platform/core/FileSizeLimit.h"

int main(int argc, char** argv) {
    platform::catchFileSizeLimit();
    platform::setAppNames(ostrel::platformNames());
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // An answer cut short by a full disk or a closed pipe is a failure, not a success.
    platform::FileOutputBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    // Each insertion leaves in one write, so a line is never split by the log of a thread.
    platform::FileOutputBuffer errorBuffer(STDERR_FILENO);
    std::ostream err(&errorBuffer);
    err << std::unitbuf;
    const int code = ostrel::app::runProgram(arguments, std::cin, out, err);
    errorBuffer.finish();
    if (const auto failure = buffer.finish()) {
        std::cerr << ostrel::kAppProgramName << ": cannot write the output: " << *failure << '\n';
        return code == 0 ? 1 : code;
    }
    return code;
}
