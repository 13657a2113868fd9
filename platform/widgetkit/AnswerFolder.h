#pragma once

// Puts one request's files in place as a whole folder.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/widgetkit/WidgetHostRendering.h"

namespace platform::widget_host {

// Writes the files into a fresh hidden sibling of `folder`, which then takes the folder's
// place in one rename, and removes the earlier answer it replaced. So the folder holds
// exactly one request's complete answer at any moment, also while other processes answer
// into it at the same time. A sibling left behind by a killed process is removed by a later
// call. An existing folder must be empty or hold only files `isAnswerFile` accepts, since it
// is replaced whole. Throws std::runtime_error, with the system's reason, when the folder
// cannot be used or a write fails; the folder is then left as it was.
void replaceAnswerFolder(const std::filesystem::path& folder, const std::vector<OutputFile>& files,
                         const std::function<bool(std::string_view name)>& isAnswerFile);

}  // namespace platform::widget_host
