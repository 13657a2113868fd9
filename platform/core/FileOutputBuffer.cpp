/*
 * Collects characters in a fixed array and hands them to write(2) when the array is full, on sync,
 * on finish() and on destruction. All output goes through writeOut, which keeps the text of the
 * first failure and from then on refuses to write.
 */
#include "platform/core/FileOutputBuffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

FileOutputBuffer::FileOutputBuffer(int descriptor) : descriptor_(descriptor) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

FileOutputBuffer::~FileOutputBuffer() { flushBuffer(); }

bool FileOutputBuffer::writeOut(const char* text, std::size_t count) {
    if (failure_) return false;
    while (count > 0) {
        const ssize_t written = ::write(descriptor_, text, count);
        if (written < 0) {
            // A signal came before any byte was taken, so the same range is tried again.
            if (errno == EINTR) continue;
            failure_ = std::strerror(errno);
            return false;
        }
        if (written == 0) {
            failure_ = "nothing could be written";
            return false;
        }
        // A write may take only part: of 8192 bytes with 5000 taken, 3192 remain for the next
        // round.
        text += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

bool FileOutputBuffer::flushBuffer() {
    const auto pending = static_cast<std::size_t>(pptr() - pbase());
    // Emptied before the write, so bytes that fail are dropped and not sent a second time.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return pending == 0 || writeOut(buffer_.data(), pending);
}

FileOutputBuffer::int_type FileOutputBuffer::overflow(int_type character) {
    if (!flushBuffer()) return traits_type::eof();
    // An eof argument asks for a flush alone; not_eof gives a value that means success.
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(0);
    *pptr() = traits_type::to_char_type(character);
    pbump(1);
    return character;
}

int FileOutputBuffer::sync() { return flushBuffer() ? 0 : -1; }

std::streamsize FileOutputBuffer::xsputn(const char* text, std::streamsize count) {
    const auto size = static_cast<std::size_t>(count);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), text, size);
        pbump(static_cast<int>(count));
        return count;
    }
    if (!flushBuffer()) return 0;
    // The array is empty now; text of 8192 bytes or more skips the copy and is written directly.
    if (size < buffer_.size()) {
        std::memcpy(pptr(), text, size);
        pbump(static_cast<int>(count));
        return count;
    }
    return writeOut(text, size) ? count : 0;
}

std::optional<std::string> FileOutputBuffer::finish() {
    flushBuffer();
    return failure_;
}

}  // namespace platform
