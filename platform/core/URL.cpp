/*
 * Builds URL values from paths and from text. Text is parsed by URLComponents, and a file URL in
 * it is rebuilt by fileURL from the decoded path, as are the results of the path-editing methods.
 */
#include "platform/core/URL.h"

#include "platform/core/FatalError.h"
#include "platform/core/PercentEncoding.h"
#include "platform/core/URLComponents.h"

namespace platform {

namespace {

constexpr std::string_view kFileScheme = "file";

}  // namespace

URL URL::fileURL(const std::filesystem::path& path) {
    URL url;
    url.isFile_ = true;
    url.path_ = path.is_absolute() ? path : std::filesystem::absolute(path);
    url.absolute_ = std::string(kFileScheme) + "://" +
                    addingPercentEncoding(url.path_.string(), URLCharacterSet::urlPathAllowed);
    return url;
}

std::optional<URL> URL::fromString(std::string_view text) {
    auto components = URLComponents::fromString(text);
    if (!components || !components->scheme()) return std::nullopt;
    if (*components->scheme() == kFileScheme && components->path().starts_with('/') &&
        components->host().value_or("").empty()) {
        return fileURL(components->path());
    }
    URL url;
    url.absolute_ = std::string(text);
    url.path_ = components->path();
    return url;
}

std::string URL::lastPathComponent() const {
    std::filesystem::path trimmed = path_;
    // A trailing slash leaves the filename empty, so "/a/b/" is cut to "/a/b" first and gives "b".
    if (trimmed.has_relative_path() && !trimmed.has_filename()) trimmed = trimmed.parent_path();
    return trimmed.filename().string();
}

URL URL::appendingPathComponent(std::string_view component) const {
    if (!isFile_) fatalError("appendingPathComponent on a URL that is not a file URL");
    return fileURL(path_ / component);
}

URL URL::deletingLastPathComponent() const {
    if (!isFile_) fatalError("deletingLastPathComponent on a URL that is not a file URL");
    return fileURL(path_.parent_path());
}

}  // namespace platform
