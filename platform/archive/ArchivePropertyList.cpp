// A bplist00 reader and writer that knows UIDs. Archives are shallow (objects point at
// each other by UID), so the reader recurses with a small depth bound; every count and
// offset is checked before use, and a budget bounds what shared references expand to.

#include "platform/archive/ArchivePropertyList.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "platform/coding/CodingErrors.h"

namespace platform::archive_plist {

namespace {

constexpr std::string_view kMagic = "bplist00";
constexpr std::size_t kTrailerSize = 32;
constexpr const char* kCorrupt = "The given data was not a valid property list.";

enum Marker : std::uint8_t {
    kFalse = 0x08,
    kTrue = 0x09,
    kInteger = 0x10,
    kReal = 0x20,
    kDate = 0x33,
    kData = 0x40,
    kASCIIString = 0x50,
    kUTF16String = 0x60,
    kUID = 0x80,
    kArray = 0xA0,
    kDictionary = 0xD0,
};

[[noreturn]] void corrupt() { throw DecodingError::dataCorrupted(CodingErrorContext{{}, kCorrupt, nullptr}); }

std::uint64_t readBigEndian(const std::uint8_t* p, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | p[i];
    return value;
}

void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    ArchiveValue read() {
        const std::size_t n = bytes_.size();
        if (n < kMagic.size() + 1 + kTrailerSize) corrupt();
        if (std::memcmp(bytes_.data(), kMagic.data(), kMagic.size()) != 0) corrupt();
        const std::uint8_t* trailer = bytes_.data() + n - kTrailerSize;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        objectCount_ = readBigEndian(trailer + 8, 8);
        const std::uint64_t top = readBigEndian(trailer + 16, 8);
        const std::uint64_t tableOffset = readBigEndian(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) corrupt();
        if (tableOffset < kMagic.size() + 1 || tableOffset > n - kTrailerSize) corrupt();
        if (objectCount_ == 0 || top >= objectCount_) corrupt();
        if (objectCount_ > (n - kTrailerSize - tableOffset) / offsetSize_) corrupt();
        tableOffset_ = static_cast<std::size_t>(tableOffset);
        budget_ = std::max<std::uint64_t>(std::uint64_t{1} << 20, 8 * n);
        return object(top, 0);
    }

private:
    std::size_t offsetOf(std::uint64_t object) const {
        if (object >= objectCount_) corrupt();
        const std::uint64_t offset =
            readBigEndian(bytes_.data() + tableOffset_ + object * offsetSize_, offsetSize_);
        if (offset < kMagic.size() || offset >= tableOffset_) corrupt();
        return static_cast<std::size_t>(offset);
    }

    void require(std::size_t start, std::uint64_t length) const {
        if (start > tableOffset_ || length > tableOffset_ - start) corrupt();
    }

    void spend(std::uint64_t amount) {
        if (amount > budget_) corrupt();
        budget_ -= amount;
    }

    std::uint64_t count(std::size_t position, std::size_t& payload) const {
        const std::uint8_t low = bytes_[position] & 0x0F;
        if (low != 0x0F) {
            payload = position + 1;
            return low;
        }
        require(position + 1, 1);
        const std::uint8_t marker = bytes_[position + 1];
        if ((marker & 0xF0) != kInteger || (marker & 0x0F) > 3) corrupt();
        const std::size_t width = std::size_t{1} << (marker & 0x0F);
        require(position + 2, width);
        payload = position + 2 + width;
        return readBigEndian(bytes_.data() + position + 2, width);
    }

    std::uint64_t ref(std::size_t position) const { return readBigEndian(bytes_.data() + position, refSize_); }

    ArchiveValue object(std::uint64_t index, int depth) {
        spend(1);
        const std::size_t position = offsetOf(index);
        const std::uint8_t marker = bytes_[position];
        const std::uint8_t low = marker & 0x0F;
        switch (marker & 0xF0) {
            case 0x00:
                if (marker == kFalse) return false;
                if (marker == kTrue) return true;
                corrupt();
            case kInteger: {
                if (low > 3) corrupt();  // 16-byte integers hold nothing an archive writes
                const std::size_t width = std::size_t{1} << low;
                require(position + 1, width);
                return static_cast<std::int64_t>(readBigEndian(bytes_.data() + position + 1, width));
            }
            case kReal: {
                if (low != 2 && low != 3) corrupt();
                const std::size_t width = std::size_t{1} << low;
                require(position + 1, width);
                const std::uint64_t bits = readBigEndian(bytes_.data() + position + 1, width);
                if (width == 4) return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
                return std::bit_cast<double>(bits);
            }
            case 0x30:
                if (marker != kDate) corrupt();
                require(position + 1, 8);
                return Date(std::bit_cast<double>(readBigEndian(bytes_.data() + position + 1, 8)));
            case kData: {
                std::size_t payload = 0;
                const std::uint64_t n = count(position, payload);
                require(payload, n);
                spend(n);
                return Data(bytes_.data() + payload, static_cast<std::size_t>(n));
            }
            case kASCIIString: {
                std::size_t payload = 0;
                const std::uint64_t n = count(position, payload);
                require(payload, n);
                spend(n);
                std::string text(reinterpret_cast<const char*>(bytes_.data() + payload), static_cast<std::size_t>(n));
                if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
                    corrupt();
                }
                return text;
            }
            case kUTF16String: {
                std::size_t payload = 0;
                const std::uint64_t n = count(position, payload);
                if (n > tableOffset_ / 2) corrupt();
                require(payload, n * 2);
                spend(n * 3);
                std::string text;
                const std::uint8_t* p = bytes_.data() + payload;
                for (std::uint64_t i = 0; i < n; ++i) {
                    auto unit = static_cast<char32_t>(readBigEndian(p + 2 * i, 2));
                    if (unit >= 0xDC00 && unit <= 0xDFFF) corrupt();
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        if (i + 1 >= n) corrupt();
                        const auto second = static_cast<char32_t>(readBigEndian(p + 2 * (i + 1), 2));
                        if (second < 0xDC00 || second > 0xDFFF) corrupt();
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (second - 0xDC00);
                        ++i;
                    }
                    appendUTF8(text, unit);
                }
                return text;
            }
            case kUID: {
                const std::size_t width = std::size_t{low} + 1;
                if (width > 8) corrupt();
                require(position + 1, width);
                return ArchiveUID{readBigEndian(bytes_.data() + position + 1, width)};
            }
            case kArray:
            case kDictionary: {
                // Also what stops a container that contains itself.
                if (depth >= kMaximumDepth) corrupt();
                const bool dictionary = (marker & 0xF0) == kDictionary;
                std::size_t refs = 0;
                const std::uint64_t n = count(position, refs);
                const std::uint64_t perEntry = dictionary ? 2 * refSize_ : refSize_;
                require(refs, 0);
                if (n > (tableOffset_ - refs) / perEntry) corrupt();
                spend(n);
                if (!dictionary) {
                    ArchiveArray array;
                    array.reserve(static_cast<std::size_t>(n));
                    for (std::uint64_t i = 0; i < n; ++i) array.push_back(object(ref(refs + i * refSize_), depth + 1));
                    return array;
                }
                ArchiveDictionary dict;
                const std::size_t values = refs + static_cast<std::size_t>(n) * refSize_;
                for (std::uint64_t i = 0; i < n; ++i) {
                    ArchiveValue key = object(ref(refs + i * refSize_), depth + 1);
                    const auto* text = key.get<std::string>();
                    if (!text) corrupt();
                    dict.insert_or_assign(*text, object(ref(values + i * refSize_), depth + 1));
                }
                return dict;
            }
            default:
                corrupt();  // sets, fill bytes and unknown markers
        }
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offsetSize_ = 0;
    std::size_t refSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::size_t tableOffset_ = 0;
    std::uint64_t budget_ = 0;
};

// ---------------------------------------------------------------------------------------

[[noreturn]] void unwritable(const std::string& why) {
    throw EncodingError::invalidValue("ArchiveValue", CodingErrorContext{{}, why, nullptr});
}

std::size_t widthFor(std::uint64_t value) {
    std::size_t width = 1;
    while (width < 8 && (value >> (8 * width)) != 0) ++width;
    return width;
}

class Writer {
public:
    Data write(const ArchiveValue& root) {
        flatten(root, 0);
        const std::size_t refSize = widthFor(objects_.size());
        std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
        std::vector<std::uint64_t> offsets;
        offsets.reserve(objects_.size());
        for (const auto& item : objects_) {
            offsets.push_back(out.size());
            emit(out, item, refSize);
        }
        const std::uint64_t tableOffset = out.size();
        const std::size_t offsetSize = widthFor(tableOffset);
        for (std::uint64_t offset : offsets) appendBigEndian(out, offset, offsetSize);
        std::uint8_t trailer[kTrailerSize] = {};
        trailer[6] = static_cast<std::uint8_t>(offsetSize);
        trailer[7] = static_cast<std::uint8_t>(refSize);
        for (int i = 0; i < 8; ++i) {
            trailer[8 + i] = static_cast<std::uint8_t>(objects_.size() >> (56 - 8 * i));
            trailer[24 + i] = static_cast<std::uint8_t>(tableOffset >> (56 - 8 * i));
        }
        out.insert(out.end(), trailer, trailer + kTrailerSize);
        return Data(std::move(out));
    }

private:
    struct Item {
        const ArchiveValue* value;
        std::vector<std::uint64_t> refs;  // keys then values for a dictionary
    };

    std::uint64_t flatten(const ArchiveValue& value, int depth) {
        const std::uint64_t index = objects_.size();
        objects_.push_back(Item{&value, {}});
        if (const auto* array = value.get<ArchiveArray>()) {
            if (depth >= kMaximumDepth) unwritable("The archive nests too deeply.");
            std::vector<std::uint64_t> refs;
            for (const auto& element : *array) refs.push_back(flatten(element, depth + 1));
            objects_[index].refs = std::move(refs);
        } else if (const auto* dict = value.get<ArchiveDictionary>()) {
            if (depth >= kMaximumDepth) unwritable("The archive nests too deeply.");
            std::vector<std::uint64_t> keys;
            std::vector<std::uint64_t> values;
            for (const auto& [key, element] : *dict) {
                keys.push_back(keyIndex(key));
                values.push_back(flatten(element, depth + 1));
            }
            keys.insert(keys.end(), values.begin(), values.end());
            objects_[index].refs = std::move(keys);
        }
        return index;
    }

    std::uint64_t keyIndex(const std::string& key) {
        keys_.push_back(std::make_unique<ArchiveValue>(key));
        const std::uint64_t index = objects_.size();
        objects_.push_back(Item{keys_.back().get(), {}});
        return index;
    }

    static void appendBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
        for (std::size_t i = width; i-- > 0;) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    static void appendHeader(std::vector<std::uint8_t>& out, std::uint8_t marker, std::uint64_t count) {
        if (count < 0x0F) {
            out.push_back(static_cast<std::uint8_t>(marker | count));
            return;
        }
        out.push_back(static_cast<std::uint8_t>(marker | 0x0F));
        const std::size_t width = widthFor(count);
        const std::size_t log = width <= 1 ? 0 : width <= 2 ? 1 : width <= 4 ? 2 : 3;
        out.push_back(static_cast<std::uint8_t>(kInteger | log));
        appendBigEndian(out, count, std::size_t{1} << log);
    }

    static void emitString(std::vector<std::uint8_t>& out, const std::string& text) {
        const bool ascii =
            std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii) {
            appendHeader(out, kASCIIString, text.size());
            out.insert(out.end(), text.begin(), text.end());
            return;
        }
        std::vector<char16_t> units;
        for (std::size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
            if (length == 0 || i + length > text.size()) unwritable("The text is not valid UTF-8.");
            char32_t c = length == 1 ? lead : lead & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80) unwritable("The text is not valid UTF-8.");
                c = (c << 6) | (next & 0x3F);
            }
            const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            if (c < minimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
                unwritable("The text is not valid UTF-8.");
            }
            if (c >= 0x10000) {
                units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                units.push_back(static_cast<char16_t>(c));
            }
            i += length;
        }
        appendHeader(out, kUTF16String, units.size());
        for (char16_t unit : units) appendBigEndian(out, unit, 2);
    }

    static void emit(std::vector<std::uint8_t>& out, const Item& item, std::size_t refSize) {
        const auto& storage = item.value->storage();
        if (const auto* b = std::get_if<bool>(&storage)) {
            out.push_back(*b ? kTrue : kFalse);
        } else if (const auto* i = std::get_if<std::int64_t>(&storage)) {
            // Widths below 8 are unsigned in this form, so negative numbers take all 8.
            const auto bits = static_cast<std::uint64_t>(*i);
            const std::size_t width = *i < 0 ? 8 : widthFor(bits);
            const std::size_t log = width <= 1 ? 0 : width <= 2 ? 1 : width <= 4 ? 2 : 3;
            out.push_back(static_cast<std::uint8_t>(kInteger | log));
            appendBigEndian(out, bits, std::size_t{1} << log);
        } else if (const auto* d = std::get_if<double>(&storage)) {
            out.push_back(kReal | 3);
            appendBigEndian(out, std::bit_cast<std::uint64_t>(*d), 8);
        } else if (const auto* s = std::get_if<std::string>(&storage)) {
            emitString(out, *s);
        } else if (const auto* data = std::get_if<Data>(&storage)) {
            appendHeader(out, kData, data->size());
            out.insert(out.end(), data->bytes().begin(), data->bytes().end());
        } else if (const auto* date = std::get_if<Date>(&storage)) {
            out.push_back(kDate);
            appendBigEndian(out, std::bit_cast<std::uint64_t>(date->timeIntervalSinceReferenceDate()), 8);
        } else if (const auto* uid = std::get_if<ArchiveUID>(&storage)) {
            const std::size_t width = widthFor(uid->value);
            out.push_back(static_cast<std::uint8_t>(kUID | (width - 1)));
            appendBigEndian(out, uid->value, width);
        } else {
            const bool dictionary = std::holds_alternative<ArchiveDictionary>(storage);
            appendHeader(out, dictionary ? kDictionary : kArray, dictionary ? item.refs.size() / 2 : item.refs.size());
            for (std::uint64_t ref : item.refs) appendBigEndian(out, ref, refSize);
        }
    }

    std::vector<Item> objects_;
    std::vector<std::unique_ptr<ArchiveValue>> keys_;
};

}  // namespace

ArchiveValue readBinary(const Data& data) { return Reader(data.span()).read(); }

Data writeBinary(const ArchiveValue& value) { return Writer().write(value); }

}  // namespace platform::archive_plist
