// Feeds arbitrary bytes to the JSON decoder as the widget's kinds of records, and checks
// that whatever decodes encodes again and decodes back to the same value.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/coding/CodingErrors.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/core/Data.h"
#include "platform/core/Date.h"

namespace {

using platform::Date;

// Only date is required: a missing weightLog or seen stays nullopt, and missing counts or flags
// stay empty. encode and decode share their key strings and must change together; a field that
// decode reads but encode drops would come back empty and make roundTrip abort.
struct Row {
    std::string date;
    std::optional<double> weightLog;
    std::optional<Date> seen;
    std::vector<std::int64_t> counts;
    std::map<std::string, bool> flags;

    void encode(platform::Encoder& encoder) const {
        auto c = encoder.container();
        c->encode(date, "date");
        c->encodeIfPresent(weightLog, "weightLog");
        c->encodeIfPresent(seen, "seen");
        c->encode(counts, "counts");
        c->encode(flags, "flags");
    }
    static Row decode(platform::Decoder& decoder) {
        auto c = decoder.container();
        Row row;
        row.date = c->decode<std::string>("date");
        row.weightLog = c->decodeIfPresent<double>("weightLog");
        row.seen = c->decodeIfPresent<Date>("seen");
        if (c->contains("counts")) row.counts = c->decode<std::vector<std::int64_t>>("counts");
        if (c->contains("flags")) row.flags = c->decode<std::map<std::string, bool>>("flags");
        return row;
    }
    // Memberwise, so the double and the date have to come back exactly, with no tolerance.
    bool operator==(const Row&) const = default;
};

template <class T>
void roundTrip(const platform::JSONDecoder& decoder, const platform::JSONEncoder& encoder,
               const platform::Data& data) {
    // Declared outside the try so that only the first decode is guarded; this needs T to be
    // default constructible.
    T value;
    try {
        value = decoder.decode<T>(data);
    } catch (const platform::DecodingError&) {
        return;
    }
    const platform::Data again = encoder.encode(value);
    // Runs outside the try: if the decoder refuses what the encoder has just written, the
    // exception escapes and ends the process, as an unequal value does.
    if (!(decoder.decode<T>(again) == value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const platform::Data data(bytes, size);
    platform::JSONDecoder decoder;
    platform::JSONEncoder encoder;
    roundTrip<std::vector<Row>>(decoder, encoder, data);
    roundTrip<std::map<std::string, std::vector<std::optional<std::string>>>>(decoder, encoder,
                                                                              data);
    // Both sides switch together, or the decoder would look for another date form than the encoder
    // writes. The calls above ran with the default strategies, so seen is tried in both forms.
    decoder.dateDecodingStrategy = platform::JSONDecoder::DateDecodingStrategy::iso8601;
    encoder.dateEncodingStrategy = platform::JSONEncoder::DateEncodingStrategy::iso8601;
    roundTrip<Row>(decoder, encoder, data);
    try {
        decoder.decode<platform::Data>(data);
    } catch (const platform::DecodingError&) {
    }
    return 0;
}
