#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace ostrel::app {

// Runs one invocation of `ostrel` (the arguments without the program's name) on the data in
// the data folder. Returns the exit status: 0 done, 1 refused or failed (one line on err),
// 2 bad usage (one line on err). Prompts read their answers from `in`.
int runProgram(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
               std::ostream& err);

}  // namespace ostrel::app
