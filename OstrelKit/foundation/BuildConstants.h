#pragma once

#include <string_view>

namespace ostrel {

// Identifiers fixed when the system is built, named by role.
// The app group that the app and its extensions share (the shared defaults suite).
inline constexpr std::string_view kAppGroupIdentifier = "group.app.ostrel";
// The app's bundle identifier, in lower case and with its capital, each where it is used.
inline constexpr std::string_view kBundleIdentifier = "app.ostrel";
inline constexpr std::string_view kBundleIdentifierCapitalized = "app.Ostrel";
// The programs, by the names they are installed and started under.
inline constexpr std::string_view kWidgetProgramName = "ostrel-widget";
inline constexpr std::string_view kAppProgramName = "ostrel";
// The data folder: the variable that names it, else this folder under $XDG_DATA_HOME.
inline constexpr std::string_view kDataHomeVariable = "OSTREL_HOME";
inline constexpr std::string_view kDataFolderName = "ostrel";
// A resources folder to use instead of the installed one.
inline constexpr std::string_view kResourcesVariable = "OSTREL_RESOURCES";
// The folder the user syncs, which plays the iCloud container.
inline constexpr std::string_view kUbiquityVariable = "OSTREL_UBIQUITY_DIR";
// Plays a device without health data.
inline constexpr std::string_view kNoHealthDataVariable = "OSTREL_NO_HEALTH_DATA";
// The iCloud container of note images.
inline constexpr std::string_view kUbiquityContainerIdentifier = "iCloud.app.ostrel";

}  // namespace ostrel
