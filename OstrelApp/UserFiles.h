#pragma once

// Files the user names on the command line.
#include <istream>
#include <string>

#include "platform/core/Data.h"

namespace ostrel::app {

// The file's bytes; a CommandFailure naming the file and the system's reason when it cannot
// be read.
platform::Data readUserFile(const std::string& file);
// The same, where "-" names the standard input, read to its end.
platform::Data readUserFile(const std::string& file, std::istream& standardInput);
// The file's name in a message: "standard input" for "-".
std::string userFileName(const std::string& file);
// Writes the bytes to the file: a new name or a regular file is replaced whole or not at all,
// keeping the mode of the file it replaces (0600 when new); a FIFO or a character device is
// written to as it is. A symbolic link, a folder, a block device or a socket is
// refused, named by its kind. A CommandFailure as above when it cannot be written.
void writeUserFile(const std::string& file, const platform::Data& bytes);

}  // namespace ostrel::app
