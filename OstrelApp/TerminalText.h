#pragma once

#include <functional>
#include <streambuf>
#include <utility>

namespace ostrel::app {

// Passes text on to another stream buffer with its control characters escaped, so that what
// data or arguments hold cannot move the cursor, recolour or retitle a person's terminal:
// C0 controls but newline and tab, DEL, and the C1 controls of UTF-8 become "\x1b" or
// "\u009b". While `active` answers false (records written as JSON) every byte passes as it is;
// with none set it escapes. Holds nothing back but the first byte of a C1 control, so the
// other buffer's failures reach the stream at once.
class TerminalText : public std::streambuf {
  public:
    explicit TerminalText(std::streambuf* target) : target_(target) {}
    void setActive(std::function<bool()> active) { active_ = std::move(active); }
    ~TerminalText() override;
    TerminalText(const TerminalText&) = delete;
    TerminalText& operator=(const TerminalText&) = delete;

  protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

  private:
    bool put(unsigned char byte);
    bool putText(const char* text);

    std::streambuf* target_;
    std::function<bool()> active_;
    // The lead byte 0xC2, waiting for the byte that tells whether it starts a C1 control.
    bool pendingLead_ = false;
};

}  // namespace ostrel::app
