/*
 * Checks raw integers before they become plans or control modes, lists the cases of both, and
 * codes a plan as one integer. The plan checks and the case list rest on the plan values being
 * consecutive from manual to flexibleAdvanced, so a plan added outside those bounds would be
 * refused and left out of the list.
 */
#include "OstrelKit/settings/Plan.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/coding/CodingErrors.h"

namespace ostrel {

std::optional<Plan> Plan::fromRawValue(int rawValue) {
    if (rawValue < manual || rawValue > flexibleAdvanced) return std::nullopt;
    return Plan(static_cast<Value>(rawValue));
}

// Never destroyed: work on queues may still list the cases while the process exits.
const std::vector<Plan>& Plan::allCases() {
    // The list is built once, on first use, and initialisation of a local static is thread-safe.
    static const auto& cases = *new std::vector<Plan>([] {
        std::vector<Plan> all;
        for (int raw = manual; raw <= flexibleAdvanced; ++raw)
            all.emplace_back(static_cast<Value>(raw));
        return all;
    }());
    return cases;
}

bool Plan::isPredefined() const {
    // Listed by hand because these values are not adjacent; a new plan counts as not predefined
    // until it is added here.
    static constexpr std::array<Value, 6> kPredefined{easyStart,     skipBreakfast, leangains,
                                                      leangainsPlus, warriorDiet,   omad};
    return std::find(kPredefined.begin(), kPredefined.end(), value_) != kPredefined.end();
}

void Plan::encode(platform::Encoder& encoder) const {
    encoder.singleValueContainer()->encode(static_cast<std::int64_t>(rawValue()));
}

Plan Plan::decode(platform::Decoder& decoder) {
    auto container = decoder.singleValueContainer();
    const auto raw = container->decode<std::int64_t>();
    // The range is tested on the 64-bit number, before any narrowing: 4294967297 cut to 32 bits
    // would otherwise pass as 1, manual.
    if (raw >= manual && raw <= flexibleAdvanced) return Plan(static_cast<Value>(raw));
    throw platform::DecodingError::dataCorrupted(
        {container->codingPath(),
         "Cannot initialize Plan from invalid Int value " + std::to_string(raw), nullptr});
}

std::optional<PlanControlMode> PlanControlMode::fromRawValue(int rawValue) {
    if (rawValue == auto_) return PlanControlMode(auto_);
    if (rawValue == manual) return PlanControlMode(manual);
    return std::nullopt;
}

const std::vector<PlanControlMode>& PlanControlMode::allCases() {
    static const auto& cases = *new std::vector<PlanControlMode>{auto_, manual};
    return cases;
}

}  // namespace ostrel
