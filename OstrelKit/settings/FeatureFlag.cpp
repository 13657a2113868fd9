#include "OstrelKit/settings/FeatureFlag.h"

namespace ostrel {

bool FeatureFlag::Condition::isEnabled() const {
    switch (kind_) {
        case Kind::custom:
            return closure_ && closure_();
        case Kind::enabled:
            return true;
        case Kind::disabled:
            return false;
        case Kind::enabledOnDebugBuilds:
#ifdef NDEBUG
            return false;
#else
            return true;
#endif
    }
    return false;
}

const FeatureFlag& FeatureFlag::socialService() {
    static const FeatureFlag flag(Condition::disabled());
    return flag;
}

}  // namespace ostrel
