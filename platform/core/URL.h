#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A URL value. File URLs carry their path; the others only their text and decoded path.
class URL {
  public:
    // A file URL for the path, made absolute against the working folder when relative.
    static URL fileURL(const std::filesystem::path& path);
    // None when the text is not an absolute URI (see URLComponents). A "file" URL reads
    // back as a file URL with its decoded path.
    static std::optional<URL> fromString(std::string_view text);

    bool isFileURL() const { return isFile_; }
    // The decoded path: the file's path for a file URL.
    const std::filesystem::path& path() const { return path_; }
    const std::string& absoluteString() const { return absolute_; }
    std::string lastPathComponent() const;

    // File URLs only (any other URL stops the process): the path with one more component.
    URL appendingPathComponent(std::string_view component) const;
    URL deletingLastPathComponent() const;

    bool operator==(const URL& other) const { return absolute_ == other.absolute_; }

  private:
    URL() = default;

    std::string absolute_;
    std::filesystem::path path_;
    bool isFile_ = false;
};

}  // namespace platform
