/*
 * Writes and reads the state one device passes to another, and decides whether a received state
 * may replace the local one without a question. Encoding and decoding share the keys declared in
 * the header, so a changed key breaks both the exchange and stored data. The strategy travels as
 * text, through rawValue on the way out and fromRawValue on the way in. Because the default is
 * left out when writing, changing it would also change the meaning of data already written.
 */
#include "OstrelKit/manager/WindowManagerSnapshot.h"

#include <cmath>
#include <string>

#include "platform/coding/CodingErrors.h"

namespace ostrel {

namespace {

using Strategy = WindowManagerSnapshot::ConflictResolutionStrategy;

constexpr std::string_view kAskUser = "askUser";
constexpr std::string_view kForce = "force";

// The stored form writes whole seconds, rounded down.
double wholeSeconds(platform::Date date) {
    // Floor goes down for negative values too, so dates before the reference date round the same
    // way: 100.9 becomes 100 and -0.5 becomes -1.
    return std::floor(date.timeIntervalSinceReferenceDate());
}

}  // namespace

// The match is exact, including upper and lower case.
std::optional<Strategy> Strategy::fromRawValue(std::string_view rawValue) {
    if (rawValue == kAskUser) return Strategy(askUser);
    if (rawValue == kForce) return Strategy(force);
    return std::nullopt;
}

std::string_view Strategy::rawValue() const { return value_ == force ? kForce : kAskUser; }

void WindowManagerSnapshot::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container->encode(windowManager, kWindowManagerKey);
    container->encode(dateCreated, kDateCreatedKey);
    container->encode(sourceDevice, kSourceDeviceKey);
    if (conflictResolutionStrategy != kDefaultConflictResolutionStrategy)
        container->encode(conflictResolutionStrategy.rawValue(), kConflictResolutionStrategyKey);
}

WindowManagerSnapshot WindowManagerSnapshot::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    // A braced list is evaluated in the order written, so the required keys are read first, and a
    // failure there throws before the strategy is looked at.
    WindowManagerSnapshot snapshot{
        container->decode<std::shared_ptr<WindowManager>>(kWindowManagerKey),
        container->decode<platform::Date>(kDateCreatedKey),
        container->decode<Device>(kSourceDeviceKey), kDefaultConflictResolutionStrategy};
    if (const auto text = container->decodeIfPresent<std::string>(kConflictResolutionStrategyKey)) {
        const auto strategy = Strategy::fromRawValue(*text);
        if (!strategy) {
            throw platform::DecodingError::dataCorruptedError(
                platform::CodingKey(kConflictResolutionStrategyKey), container->codingPath(),
                "Cannot initialize ConflictResolutionStrategy from invalid String value " + *text);
        }
        snapshot.conflictResolutionStrategy = *strategy;
    }
    return snapshot;
}

bool WindowManagerSnapshot::operator==(const WindowManagerSnapshot& other) const {
    // Contents are compared only when both managers exist. Otherwise the pointers are, which makes
    // two null managers equal and a null one unequal to any other.
    const bool managersEqual = windowManager && other.windowManager
                                   ? windowManager->isEqual(*other.windowManager)
                                   : windowManager == other.windowManager;
    return managersEqual && dateCreated == other.dateCreated &&
           sourceDevice == other.sourceDevice &&
           conflictResolutionStrategy == other.conflictResolutionStrategy;
}

bool WindowManagerSnapshot::canBeSynchronizedAutomatically(
    const WindowManagerSnapshot& with) const {
    // Only the incoming strategy counts; this snapshot's own is not consulted.
    if (with.conflictResolutionStrategy == Strategy::force) return true;
    // Managers created at 100.2 and 100.9 match, while 100.9 and 101.0 do not. Snapshots taken at
    // the same moment fail the test, as neither is newer.
    if (dateCreated < with.dateCreated && windowManager && with.windowManager &&
        wholeSeconds(windowManager->dateCreated()) ==
            wholeSeconds(with.windowManager->dateCreated()))
        return true;
    // An empty manager gives way whatever the dates say; a null one does not.
    return windowManager && windowManager->isEmpty();
}

}  // namespace ostrel
