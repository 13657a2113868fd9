#pragma once

#include <optional>
#include <string>

#include "platform/core/Data.h"

namespace ostrel::widget {

// Whether the bytes may be stored under the key for the widget to read: none when the key
// is one of the app group's records and the bytes decode as that record, else what is wrong.
std::optional<std::string> appGroupRecordProblem(const std::string& key,
                                                 const platform::Data& bytes);

}  // namespace ostrel::widget
