#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/i18n/Locale.h"
#include "platform/i18n/PluralRules.h"

namespace platform {

// One argument of a format: a text (for %@ and %s), an integer (%d, %ld, %lld, %u, %x, %o)
// or a floating-point number (%f, %e, %g, %a). %@ also takes numbers and writes them plainly.
class FormatArgument {
  public:
    using Value = std::variant<std::string, std::int64_t, double>;

    FormatArgument(std::string text) : value_(std::move(text)) {}
    FormatArgument(std::string_view text) : value_(std::string(text)) {}
    FormatArgument(const char* text) : value_(std::string(text)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArgument(T number)
        : value_(static_cast<std::int64_t>(number)) {}
    template <std::floating_point T>
    FormatArgument(T number) : value_(static_cast<double>(number)) {}
    FormatArgument(bool) = delete;

    const Value& value() const { return value_; }

  private:
    Value value_;
};

// One plural variable of a table entry ("%#@hours@"): the form for each category, chosen by
// the number of the argument it stands for.
struct PluralVariable {
    std::string valueType;  // the conversion the forms use, e.g. "lld"
    std::map<PluralCategory, std::string> forms;
};

// A format as a string table gives it: the text, and for a plural entry its variables and
// the language whose plural rules choose the forms.
struct LocalizedFormat {
    LocalizedFormat() = default;
    LocalizedFormat(std::string text) : text(std::move(text)) {}
    LocalizedFormat(const char* text) : text(text) {}

    std::string text;
    std::map<std::string, PluralVariable> variables;
    std::string language;
};

// The outcome of a checked format: the text, and what was wrong with the format if anything.
// A faulty format yields its own text unfilled.
struct FormatResult {
    std::string text;
    std::optional<std::string> error;
};

// Formats in the manner of printf, without ever handing the format to printf: formats come
// from translation tables, that is from outside. Supported: %@ %s %d %i %u %o %x %X %f %F
// %e %E %g %G %a %A %%, with positions (%2$@), the flags - + space 0 #, a width, a precision
// and the length modifiers hh h l ll q L z t j (integers are always 64-bit). Anything else
// (%n, %p, %*d, a missing or mismatched argument) makes the whole format an error; extra
// arguments are ignored. Thread-safe.
class String {
  public:
    // String(format:_:): no locale, so "." is the decimal separator.
    static std::string format(std::string_view format,
                              std::initializer_list<FormatArgument> arguments = {});
    // String(format:locale:_:): floating conversions use the locale's decimal separator.
    static std::string format(std::string_view format, const Locale& locale,
                              std::initializer_list<FormatArgument> arguments);

    // Fills a table's format; plural variables take their form from the rules of the
    // format's language (else the locale's). With no locale the decimal separator is ".".
    static FormatResult formatChecked(const LocalizedFormat& format, const Locale* locale,
                                      std::span<const FormatArgument> arguments);
    // The same; a faulty format is written to standard error and yields its own text.
    static std::string format(const LocalizedFormat& format, const Locale* locale,
                              std::span<const FormatArgument> arguments);
};

}  // namespace platform
