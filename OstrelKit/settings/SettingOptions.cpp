/*
 * Translates the options between their cases and stored raw values, giving none for a value that
 * names no case. It also holds the one process-wide source of fast lengths, which the setter
 * replaces and the getter copies under the same mutex.
 */
#include "OstrelKit/settings/SettingOptions.h"

#include <array>
#include <mutex>
#include <utility>

namespace ostrel {

namespace {

// Serves both directions of FastingPlan, so reading and writing cannot drift apart. The texts are
// not always the case names: omadDiet is stored as "OMADDiet", and "omadDiet" matches nothing.
constexpr std::array<std::pair<FastingPlan::Value, std::string_view>, 6> kFastingPlanRawValues = {{
    {FastingPlan::easyStartDiet, "easyStartDiet"},
    {FastingPlan::skipBreakfast, "skipBreakfast"},
    {FastingPlan::leangainsDiet, "leangainsDiet"},
    {FastingPlan::leangainsDietPlus, "leangainsDietPlus"},
    {FastingPlan::theWarriorDiet, "theWarriorDiet"},
    {FastingPlan::omadDiet, "OMADDiet"},
}};

// The mutex guards the provider; reach it only with the lock held.
struct FastDurationSource {
    std::mutex mutex;
    WindowHistoryDisplayMode::FastDurationProvider provider;
};

// Never destroyed: work on queues may still read settings while the process exits.
FastDurationSource& fastDurationSource() {
    static auto& source = *new FastDurationSource;
    return source;
}

}  // namespace

std::optional<BasicWindowScheduleType> BasicWindowScheduleType::fromRawValue(int rawValue) {
    if (rawValue == timed) return BasicWindowScheduleType(timed);
    if (rawValue == flexible) return BasicWindowScheduleType(flexible);
    return std::nullopt;
}

std::optional<WindowHistoryDisplayMode> WindowHistoryDisplayMode::fromRawValue(
    std::string_view rawValue) {
    if (rawValue == kWindowDurationRawValue) return WindowHistoryDisplayMode(windowDuration);
    if (rawValue == kFastingDurationRawValue) return WindowHistoryDisplayMode(fastingDuration);
    return std::nullopt;
}

std::string_view WindowHistoryDisplayMode::rawValue() const {
    return value_ == windowDuration ? kWindowDurationRawValue : kFastingDurationRawValue;
}

double WindowHistoryDisplayMode::maxHours() const { return value_ == windowDuration ? 10.0 : 24.0; }

// Returns a copy, so the caller runs the function after the lock is released and may even install
// another from inside it. A copy taken earlier stays callable after a replacement, so an old
// provider can still run then.
WindowHistoryDisplayMode::FastDurationProvider WindowHistoryDisplayMode::fastDurationProvider() {
    auto& source = fastDurationSource();
    std::lock_guard lock(source.mutex);
    return source.provider;
}

void WindowHistoryDisplayMode::setFastDurationProvider(FastDurationProvider provider) {
    auto& source = fastDurationSource();
    std::lock_guard lock(source.mutex);
    source.provider = std::move(provider);
}

std::optional<BooleanOption> BooleanOption::fromRawValue(std::string_view rawValue) {
    if (rawValue == kEnabledRawValue) return BooleanOption(enabled);
    if (rawValue == kDisabledRawValue) return BooleanOption(disabled);
    return std::nullopt;
}

std::string_view BooleanOption::rawValue() const {
    return value_ == enabled ? kEnabledRawValue : kDisabledRawValue;
}

std::optional<FastingPlan> FastingPlan::fromRawValue(std::string_view rawValue) {
    for (const auto& [value, raw] : kFastingPlanRawValues) {
        if (raw == rawValue) return FastingPlan(value);
    }
    return std::nullopt;
}

std::string_view FastingPlan::rawValue() const {
    for (const auto& [value, raw] : kFastingPlanRawValues) {
        // For theWarriorDiet the fifth row matches and "theWarriorDiet" is returned. The view
        // points at a string literal, so it stays valid for the whole run.
        if (value == value_) return raw;
    }
    // Each declared case has a row above, so only a value outside the enumerators gets here, and
    // it reads as "easyStartDiet".
    return kFastingPlanRawValues.front().second;
}

}  // namespace ostrel
