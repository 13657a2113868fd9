// Feeds arbitrary bytes to the weight import as CSV text. Whatever it reads must be a
// plausible record of this app, and the export of what it read must read back to the same
// numbers, row for row.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "OstrelKit/weight/WeightCSV.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::shared_ptr<ostrel::LoggedWeight>> existing{
        std::make_shared<ostrel::LoggedWeight>(platform::Date(725000000), 80.0,
                                               ostrel::DataSource{"Health", "h"})};
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto added = ostrel::newWeightsFromCSV(text, existing);
    // Every row is new, unreadable or logged already.
    const auto rows = ostrel::readWeightCSV(text, existing);
    check(rows.weights.size() == added.size());
    check(rows.weights.size() + rows.unreadableRowCount + rows.loggedRowCount == rows.rowCount);
    for (const auto& weight : added) {
        check(std::isfinite(weight->weight()) && weight->weight() > 0);
        check(weight->source() == ostrel::DataSource::currentApp());
    }
    const auto again =
        ostrel::newWeightsFromCSV(ostrel::weightCSV(added, ostrel::WeightUnit::stone), {});
    check(again.size() == added.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        check(std::bit_cast<std::uint64_t>(again[i]->weight()) ==
              std::bit_cast<std::uint64_t>(added[i]->weight()));
    }
    return 0;
}
