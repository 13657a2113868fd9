// Feeds arbitrary bytes to the decoder of the stored weights list. Whatever decodes must
// encode again and decode back to the same records, numbers bit for bit (but zero's sign).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "OstrelKit/weight/LoggedWeight.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/core/Data.h"

namespace {

using Weights = std::vector<std::shared_ptr<ostrel::LoggedWeight>>;

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Weights weights;
    try {
        weights = platform::JSONDecoder().decode<Weights>(platform::Data(data, size));
    } catch (const std::exception&) {
        return 0;
    }
    const Weights again =
        platform::JSONDecoder().decode<Weights>(platform::JSONEncoder().encode(weights));
    check(again.size() == weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i) {
        check(*again[i] == *weights[i]);
        // Zero's sign is the one bit that may go: -0.0 is written "-0", as the platform's
        // writer does, and JSON readers take that for the integer 0.
        check(std::bit_cast<std::uint64_t>(again[i]->weight()) ==
                  std::bit_cast<std::uint64_t>(weights[i]->weight()) ||
              (again[i]->weight() == 0 && weights[i]->weight() == 0));
    }
    return 0;
}
