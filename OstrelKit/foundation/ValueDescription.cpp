/*
 * Turns doubles, type names and caught errors into the text that describeValue and the promise
 * purposes are built from.
 */
#include "OstrelKit/foundation/ValueDescription.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>

#include "platform/core/Error.h"

namespace ostrel {

namespace detail {

std::string describeDouble(double value) {
    // Handled first because the suffix step below would turn these into "nan.0" and "inf.0".
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // 3.0 prints as "3" and becomes "3.0"; "1e+30" has an exponent and stays.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string typeNameOf(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangled name is malloc-allocated and owned here; freeing null after a failure is
    // harmless.
    std::free(demangled);
    return name;
}

}  // namespace detail

std::string describeError(const std::exception_ptr& error) {
    if (!error) return "nil";
    try {
        // Rethrowing is how the handlers below get at the error's type.
        std::rethrow_exception(error);
    } catch (const platform::Error& platformError) {
        return platformError.textualForm();
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace ostrel
