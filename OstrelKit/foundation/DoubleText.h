#pragma once

#include <string>

namespace ostrel {

// The platform's default text of a double: the shortest form that reads back to the same
// value, with ".0" on whole numbers ("16.0", "8.5", "1e+16", "nan", "inf").
std::string doubleDescription(double value);

}  // namespace ostrel
