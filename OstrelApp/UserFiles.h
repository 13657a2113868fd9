#pragma once

// Files the user names on the command line.
#include <string>

#include "platform/core/Data.h"

namespace ostrel::app {

// The file's bytes; a CommandFailure naming the file and the system's reason when it cannot
// be read.
platform::Data readUserFile(const std::string& file);
// Writes the bytes to the file whole or not at all; a CommandFailure as above when it cannot.
void writeUserFile(const std::string& file, const platform::Data& bytes);

}  // namespace ostrel::app
