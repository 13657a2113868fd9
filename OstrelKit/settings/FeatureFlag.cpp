#include "OstrelKit/settings/FeatureFlag.h"

namespace ostrel {

namespace {
#ifdef NDEBUG
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif
}  // namespace

bool FeatureFlag::Condition::isEnabled() const {
    switch (kind_) {
        case Kind::custom:
            return closure_ && closure_();
        case Kind::enabled:
            return true;
        case Kind::disabled:
            return false;
        case Kind::enabledOnDebugBuilds:
            return kDebugBuild;
    }
    return false;
}

const FeatureFlag& FeatureFlag::socialService() {
    // Never destroyed: work on queues may still ask while the process exits.
    static const auto& flag = *new FeatureFlag(Condition::disabled());
    return flag;
}

}  // namespace ostrel
