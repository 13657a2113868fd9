#include "OstrelKit/manager/WindowManager.h"

namespace ostrel {

AnyEncoder WindowManager::encoder() {
    auto json = std::make_shared<platform::JSONEncoder>();
    json->dateEncodingStrategy = platform::JSONEncoder::DateEncodingStrategy::iso8601;
    return AnyEncoder(std::move(json));
}

}  // namespace ostrel
