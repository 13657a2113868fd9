#pragma once

#include <array>
#include <optional>
#include <streambuf>
#include <string>

namespace platform {

// A stream buffer over an open file descriptor (standard output) that keeps the reason of
// the first failed or short write, which std::cout forgets: a program that writes its
// answer there can tell a full disk or a closed pipe from success. The descriptor stays
// open. One thread.
class FileOutputBuffer : public std::streambuf {
  public:
    explicit FileOutputBuffer(int descriptor);
    ~FileOutputBuffer() override;
    FileOutputBuffer(const FileOutputBuffer&) = delete;
    FileOutputBuffer& operator=(const FileOutputBuffer&) = delete;

    // Writes what is buffered; the reason of the first failure of any write so far (the
    // system's text, "No space left on device"), none when everything was written.
    std::optional<std::string> finish();

  protected:
    int_type overflow(int_type character) override;
    int sync() override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

  private:
    bool writeOut(const char* text, std::size_t count);
    bool flushBuffer();

    int descriptor_;
    std::array<char, 8192> buffer_{};
    std::optional<std::string> failure_;
};

}  // namespace platform
