/*
 * Identifies where a weight came from and moves weights and their sources to and from coded
 * records. A weight hands its source to the coder as a nested value, so the source's own encode
 * and decode define that part of the record. Text is compared by canonical equivalence, so an
 * accented letter matches its form with a separate combining accent.
 */
#include "OstrelKit/weight/LoggedWeight.h"

#include "OstrelKit/foundation/BuildConstants.h"
#include "platform/core/FatalError.h"
#include "platform/i18n/Normalizer.h"
#include "platform/i18n/StringCase.h"

namespace ostrel {

DataSource DataSource::currentApp() {
    return DataSource{kOwnName, std::string(kBundleIdentifierCapitalized)};
}

bool DataSource::isCurrentApp() const {
    // Only the identifier counts, not the name. It is lowercased first because currentApp stores
    // the capitalized spelling; the constant is compared as it is, so it has to stay lowercase.
    return platform::canonicallyEquivalent(platform::lowercased(bundleIdentifier),
                                           kBundleIdentifier);
}

// Unlike isCurrentApp, this respects case: two sources whose identifiers differ only in capitals
// are not equal.
bool DataSource::operator==(const DataSource& other) const {
    return platform::canonicallyEquivalent(name, other.name) &&
           platform::canonicallyEquivalent(bundleIdentifier, other.bundleIdentifier);
}

void DataSource::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container->encode(name, kNameKey);
    container->encode(bundleIdentifier, kBundleIdentifierKey);
}

DataSource DataSource::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    auto name = container->decode<std::string>(kNameKey);
    auto bundleIdentifier = container->decode<std::string>(kBundleIdentifierKey);
    return DataSource{std::move(name), std::move(bundleIdentifier)};
}

void LoggedWeight::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container->encode(date_, kDateKey);
    container->encode(weight_, kWeightKey);
    container->encode(source_, kSourceKey);
}

std::shared_ptr<LoggedWeight> LoggedWeight::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    const auto date = container->decode<platform::Date>(kDateKey);
    const auto weight = container->decode<double>(kWeightKey);
    auto source = container->decode<DataSource>(kSourceKey);
    return std::make_shared<LoggedWeight>(date, weight, std::move(source));
}

std::shared_ptr<LoggedWeightWithMovingAverage> LoggedWeightWithMovingAverage::decode(
    platform::Decoder&) {
    // Stops the process instead of throwing, so a caller cannot catch this as a decoding error.
    platform::fatalError(kDecodingUnsupportedMessage, "WeightManager", 60);
}

}  // namespace ostrel
