#include "platform/i18n/Bundle.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/core/DataFolder.h"
#include "platform/core/ResourceName.h"
#include "platform/i18n/Locale.h"

namespace platform {

namespace {

constexpr const char* kLocalizationExtension = ".lproj";
constexpr const char* kImagesFolder = "Images";

bool isDirectory(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// The executable and the folders beside it stay put while it runs, so they are looked up
// once: every text of every picture asks for the main bundle. Never destroyed: queues may
// still look up texts while the process exits. Installed and built programs alike keep their
// resources in ../share/<folder>/resources (the build tree is laid out as an installation),
// so nothing depends on where the sources were; without them the bundle is empty.
const std::filesystem::path& resourcesBesideExecutable() {
    static const auto* found = new std::filesystem::path([] {
        std::error_code error;
        auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) return std::filesystem::path();
        auto folder = executable.parent_path();
        std::vector<std::filesystem::path> candidates;
        if (const std::string name = appNames().folderName; !name.empty())
            candidates.push_back(folder / ".." / "share" / name / "resources");
        candidates.push_back(folder / "resources");
        for (const auto& candidate : candidates) {
            if (isDirectory(candidate)) return candidate.lexically_normal();
        }
        return candidates.front().lexically_normal();
    }());
    return *found;
}

std::filesystem::path findMainResources() {
    if (const std::string variable = appNames().resourcesVariable; !variable.empty()) {
        if (const char* configured = std::getenv(variable.c_str()); configured && *configured)
            return configured;
    }
    return resourcesBesideExecutable();
}

// "zh_Hans_CN" -> "zh-Hans-CN", "zh-Hans", "zh".
std::vector<std::string> localizationCandidates(const std::string& localeIdentifier) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= localeIdentifier.size()) {
        std::size_t end = localeIdentifier.find_first_of("_-", start);
        if (end == std::string::npos) end = localeIdentifier.size();
        if (end > start) parts.push_back(localeIdentifier.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> candidates;
    for (std::size_t count = parts.size(); count > 0; --count) {
        std::string joined = parts[0];
        for (std::size_t i = 1; i < count; ++i) joined += "-" + parts[i];
        candidates.push_back(joined);
        if (count > 1) {
            std::string underscored = parts[0];
            for (std::size_t i = 1; i < count; ++i) underscored += "_" + parts[i];
            candidates.push_back(underscored);
        }
    }
    return candidates;
}

}  // namespace

Bundle Bundle::main() { return Bundle(findMainResources()); }

Bundle::Bundle(std::filesystem::path resourcePath) : resourcePath_(std::move(resourcePath)) {}

std::vector<std::string> Bundle::localizations() const {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(resourcePath_, error), end; !error && it != end;
         it.increment(error)) {
        const auto& path = it->path();
        if (path.extension() == kLocalizationExtension && isDirectory(path)) {
            names.push_back(path.stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Bundle::preferredLocalization() const {
    // The folders present are listed once per resource folder, like the tables they hold:
    // every text of every picture asks, and the locale may change between calls.
    // Never destroyed, as the folders beside the executable.
    static auto& mutex = *new std::mutex;
    static auto& present = *new std::map<std::filesystem::path, std::vector<std::string>>;
    std::vector<std::string> names;
    {
        std::lock_guard lock(mutex);
        if (auto found = present.find(resourcePath_); found != present.end()) names = found->second;
    }
    if (names.empty()) {
        names = localizations();
        std::lock_guard lock(mutex);
        present.try_emplace(resourcePath_, names);
    }
    for (const auto& candidate : localizationCandidates(Locale::current().identifier())) {
        if (std::binary_search(names.begin(), names.end(), candidate)) return candidate;
    }
    return kDevelopmentLocalization;
}

std::shared_ptr<const StringsTable> Bundle::table(const std::string& localization,
                                                  const std::string& name) const {
    static auto& mutex = *new std::mutex;
    static auto& cache = *new std::map<std::filesystem::path, std::shared_ptr<const StringsTable>>;
    auto lproj = resourcePath_ / (localization + kLocalizationExtension);
    auto key = lproj / name;
    {
        std::lock_guard lock(mutex);
        if (auto found = cache.find(key); found != cache.end()) return found->second;
    }
    // Loaded outside the lock; two threads racing here load the same files and keep one.
    auto loaded =
        std::make_shared<const StringsTable>(StringsTable::load(lproj, name, localization));
    std::lock_guard lock(mutex);
    return cache.try_emplace(key, std::move(loaded)).first->second;
}

LocalizedFormat Bundle::localizedFormat(const std::string& key, const std::string& value,
                                        const std::optional<std::string>& tableName) const {
    const std::string name = tableName.value_or(kDefaultTableName);
    const std::string preferred = preferredLocalization();
    if (auto format = table(preferred, name)->format(key)) return *format;
    if (preferred != kDevelopmentLocalization) {
        if (auto format = table(kDevelopmentLocalization, name)->format(key)) return *format;
    }
    LocalizedFormat fallback(value.empty() ? key : value);
    fallback.language = preferred;
    return fallback;
}

std::string Bundle::localizedString(const std::string& key, const std::string& value,
                                    const std::optional<std::string>& tableName) const {
    return localizedFormat(key, value, tableName).text;
}

std::optional<std::filesystem::path> Bundle::url(const std::string& forResource,
                                                 const std::string& withExtension) const {
    const std::string fileName =
        withExtension.empty() ? forResource : forResource + "." + withExtension;
    if (forResource.empty() || !isSafeResourceName(fileName)) return std::nullopt;
    const std::filesystem::path candidates[] = {
        resourcePath_,
        resourcePath_ / kImagesFolder,
        resourcePath_ / (preferredLocalization() + kLocalizationExtension),
        resourcePath_ / (std::string(kDevelopmentLocalization) + kLocalizationExtension),
    };
    for (const auto& folder : candidates) {
        std::error_code error;
        const auto path = folder / fileName;
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    return std::nullopt;
}

}  // namespace platform
