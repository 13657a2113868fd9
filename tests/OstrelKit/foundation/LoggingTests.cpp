/*
 * Checks what the shared logger writes, how it can be replaced and coded, and how errors are
 * turned into readable text. Log lines are observed by swapping the process-wide sink of the
 * system log, and the logger itself is swapped through its shared instance; both are global, so
 * each test that changes one puts the old value back. The error half defines small error types,
 * one for each kind of type, and runs them with nested platform errors through the two description
 * functions in one table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OstrelKit/foundation/DataEncoder.h"
#include "OstrelKit/foundation/ErrorDescriptions.h"
#include "OstrelKit/foundation/LoggingManager.h"
#include "platform/coding/CodingErrors.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/core/SystemLog.h"

namespace ostrel {
namespace {

// Collects log lines for as long as it lives. The sink holds a pointer to this object, so the
// object must stay where it was built.
class CapturedLog {
  public:
    // The sink is installed in the body and not in the initializer list, so that lines already
    // exists when the first line arrives. Each line is copied, since the view need not outlive the
    // call.
    CapturedLog() {
        previous_ = platform::SystemLog::setSink(
            [this](std::string_view line) { lines.emplace_back(line); });
    }
    // The old sink goes back before lines is destroyed, because members are destroyed after the
    // destructor body.
    ~CapturedLog() { platform::SystemLog::setSink(std::move(previous_)); }
    std::vector<std::string> lines;

  private:
    platform::SystemLog::Sink previous_;
};

// The message is plain text, not a format: %s, %n and %d must come out unchanged. debugFatalError
// adds its own marker, goes through the same log call and returns, so the test carries on.
TEST(LoggingManagerTest, WritesPrefixedLinesAndNeverReadsAFormat) {
    CapturedLog captured;
    auto logger = LoggingManager::shared();
    logger->log("100%s done %n %d");
    logger->debugFatalError("disk is full");
    // An assertion and not an expectation, because the next lines index into the vector.
    ASSERT_EQ(captured.lines.size(), 2u);
    EXPECT_EQ(captured.lines[0], "\u2139\uFE0F 100%s done %n %d");
    EXPECT_EQ(captured.lines[1], "\u2139\uFE0F \U0001F6D1 [CRITICAL ISSUE] disk is full");
}

TEST(LoggingManagerTest, SharedIsOneInstanceAndCanBeRedirected) {
    // Overrides the one virtual call that debugFatalError goes through. What arrives has the
    // critical marker but not the information sign, which shows that log itself adds that sign.
    struct Recorder : LoggingManager {
        std::vector<std::string> messages;
        void log(std::string_view message) override { messages.emplace_back(message); }
    };
    auto original = LoggingManager::shared();
    EXPECT_EQ(original, LoggingManager::shared());
    auto recorder = std::make_shared<Recorder>();
    LoggingManager::setShared(recorder);
    LoggingManager::shared()->debugFatalError("x");
    // Put back before the check, so later tests log through the usual instance again.
    LoggingManager::setShared(original);
    EXPECT_EQ(recorder->messages, std::vector<std::string>{"\U0001F6D1 [CRITICAL ISSUE] x"});
}

// The call runs in a child process, whose standard error is matched against the pattern. The
// marked log line comes first, then the stop message without the marker. The file is given by its
// bare name: "src/Window.cpp" becomes "Window".
TEST(LoggingManagerDeathTest, FatalErrorLogsThenStopsWithTheBareMessage) {
    EXPECT_DEATH(LoggingManager::shared()->fatalError("state is impossible", "src/Window.cpp", 7),
                 "\\[FATAL ISSUE\\] state is impossible.*Fatal error: state is impossible: file "
                 "Window, line 7");
}

// Without a sink the line goes to standard error, with the same prefix and a newline at the end.
// The search allows for other text around it.
TEST(LoggingManagerTest, WritesToStandardErrorWithoutASink) {
    auto previous = platform::SystemLog::setSink(nullptr);
    ::testing::internal::CaptureStderr();
    LoggingManager::shared()->log("50% of %s");
    const std::string written = ::testing::internal::GetCapturedStderr();
    // The sink goes back before the check, so a failure here leaves nothing changed for later
    // tests.
    platform::SystemLog::setSink(std::move(previous));
    EXPECT_NE(written.find("\u2139\uFE0F 50% of %s\n"), std::string::npos) << written;
}

TEST(LoggingManagerTest, CodesAsAnEmptyKeyedContainer) {
    // The raw data coder accepts an empty keyed container: nothing is written.
    EXPECT_TRUE(DataEncoder().encode(LoggingManager()).empty());
    EXPECT_NE(DataDecoder().decode<std::shared_ptr<LoggingManager>>(platform::Data{1}), nullptr);
    // JSON has to write something for an empty container, hence the braces, where the raw coder
    // gives no bytes.
    EXPECT_EQ(platform::JSONEncoder().encode(LoggingManager()).stringView(), "{}");
    // Decoding reads nothing, so any input the decoder accepts will do.
    for (const char* json : {"{}", "{\"level\":3}", "[1,2]", "7"}) {
        EXPECT_NE(platform::JSONDecoder().decode<std::shared_ptr<LoggingManager>>(
                      platform::Data::fromString(json)),
                  nullptr)
            << json;
    }
}

// --- legible error texts -----------------------------------------------------------------

struct DiskError : platform::Error {  // an enumeration without a localized description
    // The kind decides the legible text: an enumeration gives its type name, a dot and the case,
    // here "DiskError.full(bytes: 3)".
    std::optional<platform::TypeKind> typeKind() const override {
        return platform::TypeKind::enumeration;
    }
    std::string typeName() const override { return "DiskError"; }
    std::string textualForm() const override { return "full(bytes: 3)"; }
};

struct Refusal : platform::Error {  // a class with a localized description
    // For a class the legible text is the type name alone, and textualForm is left out.
    std::optional<platform::TypeKind> typeKind() const override {
        return platform::TypeKind::classType;
    }
    std::string typeName() const override { return "Refusal"; }
    std::string textualForm() const override { return "Refusal()"; }
    // This text replaces the generic sentence in the localized description but does not affect the
    // legible one.
    std::optional<std::string> errorDescription() const override { return "Not now."; }
};

struct Shape : platform::Error {  // a structure
    // A structure's textual form already begins with its name, so it is used as it is.
    std::optional<platform::TypeKind> typeKind() const override {
        return platform::TypeKind::structure;
    }
    std::string typeName() const override { return "Shape"; }
    std::string textualForm() const override { return "Shape(sides: 4)"; }
};

// The two texts treat nesting differently. The legible one shows the underlying platform error one
// level deep: D over M over U reads "D(4, M(1))". The localized one follows the chain to its end
// and takes U's text, "Disk unplugged.", or the generic sentence with the innermost domain and
// code if there is none.
TEST(ErrorDescriptionsTest, LegibleTexts) {
    using platform::NSError;
    const std::string generic = "The operation couldn\u2019t be completed.";
    auto under = std::make_shared<NSError>("U", 2);
    auto underWithText = std::make_shared<NSError>("U", 2, "Disk unplugged.");
    auto chain = std::make_shared<NSError>("M", 1, std::nullopt, underWithText);
    struct Case {
        const char* name;
        // Held by the base type so one table can mix platform errors with own ones; the functions
        // have to find out the real type themselves.
        std::shared_ptr<std::exception> error;
        std::string legible;
        std::string localized;
    };
    const std::vector<Case> cases = {
        {"platform error", std::make_shared<NSError>("D", 4), "D(4)", generic + " (D.4)"},
        {"with underlying platform error", std::make_shared<NSError>("D", 4, std::nullopt, under),
         "D(4, U(2))", generic + " (U.2)"},
        {"underlying chain followed", std::make_shared<NSError>("D", 4, std::nullopt, chain),
         "D(4, M(1))", "Disk unplugged."},
        {"underlying own error",
         std::make_shared<NSError>("D", 4, std::nullopt, std::make_shared<DiskError>()), "D(4)",
         generic + " (DiskError.full(bytes: 3))"},
        {"own description kept", std::make_shared<NSError>("D", 4, "Try later."), "D(4)",
         "Try later."},
        {"location unknown", std::make_shared<NSError>("kCLErrorDomain", 0), "kCLErrorDomain(0)",
         "The location could not be determined."},
        {"location denied", std::make_shared<NSError>("kCLErrorDomain", 1), "kCLErrorDomain(1)",
         generic + " (kCLErrorDomain.1)"},
        {"enumeration", std::make_shared<DiskError>(), "DiskError.full(bytes: 3)",
         generic + " (DiskError.full(bytes: 3))"},
        {"class with localized text", std::make_shared<Refusal>(), "Refusal", "Not now."},
        {"structure", std::make_shared<Shape>(), "Shape(sides: 4)", generic + " (Shape(sides: 4))"},
        {"raw coder error",
         std::make_shared<DataEncoder::Error>(DataEncoder::Error::unsupportedValue),
         "Error.unsupportedValue", generic + " (Error.unsupportedValue)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(legibleDescription(*c.error), c.legible) << c.name;
        EXPECT_EQ(legibleLocalizedDescription(*c.error), c.localized) << c.name;
    }
}

}  // namespace
}  // namespace ostrel
