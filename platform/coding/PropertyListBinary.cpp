// The "bplist00" form: a header, the objects, a table of their offsets and a 32-byte
// trailer. Read without libplist, whose reader recurses without bound and narrows dates
// to whole microseconds in 32 bits; every count and offset is checked against the data
// before it is used.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "platform/coding/PropertyListFormats.h"

namespace platform::plist_detail {

namespace {

constexpr std::size_t kTrailerSize = 32;

// The high four bits of a marker byte give the type and the low four a size or a count. kFalse,
// kTrue and kDate are complete bytes; the others are bases to be combined with low bits.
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

// Checks no bounds: the caller makes sure that width bytes can be read. Bytes 01 02 give (1 << 8)
// | 2 = 258.
std::uint64_t readBigEndian(const std::uint8_t* p, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | p[i];
    return value;
}

double doubleFromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// Walks the object graph with its own stack of frames instead of recursion, so deep input does not
// use up the call stack. Offsets and references are resolved through the sizes that readTrailer()
// sets, so that must run before anything else. The reader holds only a span, and the bytes must
// outlive it.
class BinaryReader {
  public:
    BinaryReader(std::span<const std::uint8_t> bytes, bool keepUIDs)
        : bytes_(bytes), keepUIDs_(keepUIDs) {}

    PropertyListValue read() {
        readTrailer();
        // readTrailer() has already limited objectCount_ to what the offset table can hold, so
        // this never allocates more flags than the input has bytes.
        onStack_.assign(objectCount_, 0);
        // Shared objects may be referenced many times; bound what they expand to.
        budget_ =
            std::max<std::uint64_t>(std::uint64_t{16} << 20, std::uint64_t{32} * bytes_.size());

        std::vector<Frame> stack;
        // A scalar at the top is the whole result. Otherwise open() has pushed the first frame, so
        // stack.back() below is valid.
        if (auto scalar = open(topObject_, stack)) return std::move(*scalar);
        while (true) {
            Frame& frame = stack.back();
            if (frame.next < frame.count) {
                // next moves on only in add(). When the child is a container, the parent stays on
                // the same entry until the child's frame is finished and its value is added. For
                // [1, [2]] the outer frame waits at next = 1 while the inner one is filled.
                const std::uint64_t ref = readRef(frame.valueRefs + frame.next * refSize_);
                auto child = open(ref, stack);  // may push, invalidating frame
                if (child) add(stack.back(), std::move(*child));
                continue;
            }
            PropertyListValue done = frame.dictionary ? PropertyListValue(std::move(frame.dict))
                                                      : PropertyListValue(std::move(frame.array));
            // Cleared as soon as the container is complete, so a sibling may refer to the same
            // object again; only a reference to a container that is still open counts as a cycle.
            onStack_[frame.object] = 0;
            stack.pop_back();
            if (stack.empty()) return done;
            add(stack.back(), std::move(done));
        }
    }

  private:
    // A container being filled. valueRefs is the byte position of its first value reference, and
    // next is both the number of values added so far and the index of the key that the next value
    // belongs to.
    struct Frame {
        std::uint64_t object = 0;
        bool dictionary = false;
        std::size_t valueRefs = 0;
        std::uint64_t count = 0;
        std::uint64_t next = 0;
        PropertyListArray array;
        PropertyListDictionary dict;
        std::vector<std::string> keys;
    };

    void readTrailer() {
        const std::size_t n = bytes_.size();
        // The least that can be valid is the magic, one byte of objects and the trailer. This also
        // keeps the trailer pointer below from landing before the data.
        if (n < kBinaryMagic.size() + 1 + kTrailerSize) throwCorrupt();
        if (std::memcmp(bytes_.data(), kBinaryMagic.data(), kBinaryMagic.size()) != 0)
            throwCorrupt();
        const std::uint8_t* trailer = bytes_.data() + n - kTrailerSize;
        // Bytes 0 to 5 of the trailer are not looked at. Bytes 6 and 7 are the widths of an offset
        // and of a reference, followed by three 8-byte numbers.
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        objectCount_ = readBigEndian(trailer + 8, 8);
        topObject_ = readBigEndian(trailer + 16, 8);
        const std::uint64_t tableOffset = readBigEndian(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) throwCorrupt();
        if (tableOffset < kBinaryMagic.size() + 1 || tableOffset > n - kTrailerSize) throwCorrupt();
        if (objectCount_ == 0 || topObject_ >= objectCount_) throwCorrupt();
        // Dividing avoids the overflow that objectCount_ * offsetSize_ could have, and the checks
        // above keep the divisor from being zero and the subtraction from wrapping. A table area
        // of 10 bytes with 2-byte offsets allows at most 5 objects.
        if (objectCount_ > (n - kTrailerSize - tableOffset) / offsetSize_) throwCorrupt();
        tableOffset_ = static_cast<std::size_t>(tableOffset);
    }

    // Turns an object number into a byte position through the offset table. The result lies
    // between the magic and the table, so the marker byte there can be read without another check;
    // what follows the marker still needs require().
    std::size_t offsetOf(std::uint64_t object) const {
        if (object >= objectCount_) throwCorrupt();
        const std::uint64_t offset =
            readBigEndian(bytes_.data() + tableOffset_ + object * offsetSize_, offsetSize_);
        if (offset < kBinaryMagic.size() || offset >= tableOffset_) throwCorrupt();
        return static_cast<std::size_t>(offset);
    }

    // Makes no check itself. open() has to confirm that a container's whole list of references
    // fits before the first one is read.
    std::uint64_t readRef(std::size_t position) const {
        return readBigEndian(bytes_.data() + position, refSize_);
    }

    // Fails unless [start, start + length) lies within the object area.
    void require(std::size_t start, std::uint64_t length) const {
        // Compares by subtraction because start + length could wrap for a length near 2^64; the
        // first test keeps the subtraction from wrapping.
        if (start > tableOffset_ || length > tableOffset_ - start) throwCorrupt();
    }

    // The element or byte count after a marker, and where the payload starts.
    std::uint64_t readCount(std::size_t position, std::size_t& payload) const {
        // A low half of 0 to 14 is the count itself, and 15 says that an integer object with the
        // count follows. Bytes 5F 10 14 give a count of 20 and a payload that starts 3 bytes after
        // the marker.
        const std::uint8_t low = bytes_[position] & 0x0F;
        if (low != 0x0F) {
            payload = position + 1;
            return low;
        }
        require(position + 1, 1);
        const std::uint8_t marker = bytes_[position + 1];
        if ((marker & 0xF0) != kInteger || (marker & 0x0F) > 3) throwCorrupt();
        const std::size_t width = std::size_t{1} << (marker & 0x0F);
        require(position + 2, width);
        const std::uint64_t count = readBigEndian(bytes_.data() + position + 2, width);
        payload = position + 2 + width;
        return count;
    }

    // Charged for each reference, not for each distinct object, because every reference produces a
    // value of its own. The limit set in read() is 16 MiB, or 32 times the input size once the
    // input is larger than 512 KiB.
    void spend(std::uint64_t amount) {
        if (amount > budget_) throwCorrupt();
        budget_ -= amount;
    }

    // A scalar's value, or nullopt after pushing a frame for a container.
    std::optional<PropertyListValue> open(std::uint64_t object, std::vector<Frame>& stack) {
        const std::size_t position = offsetOf(object);
        const std::uint8_t marker = bytes_[position];
        spend(sizeof(PropertyListValue));
        switch (marker & 0xF0) {
            case kArray:
            case kDictionary: {
                // Indexing is valid here because offsetOf() has already refused numbers outside
                // the object table.
                if (onStack_[object]) throwCorrupt();  // a container that contains itself
                // With 512 containers open another one is refused, while a scalar inside the
                // innermost is still read.
                if (stack.size() >=
                    static_cast<std::size_t>(PropertyListSerialization::kMaximumDepth)) {
                    throwCorrupt();
                }
                const bool dictionary = (marker & 0xF0) == kDictionary;
                std::size_t refs = 0;
                const std::uint64_t count = readCount(position, refs);
                // A dictionary entry takes two references, one for the key and one for the value.
                // With 40 bytes left before the table and 2-byte references, an array may have 20
                // elements and a dictionary 10 entries. The test comes before the reserve calls,
                // so a false count cannot ask for huge memory.
                const std::uint64_t perEntry = dictionary ? 2 * refSize_ : refSize_;
                if (count > (tableOffset_ - std::min(refs, tableOffset_)) / perEntry)
                    throwCorrupt();
                Frame frame;
                frame.object = object;
                frame.dictionary = dictionary;
                frame.count = count;
                if (dictionary) {
                    frame.keys.reserve(count);
                    for (std::uint64_t i = 0; i < count; ++i) {
                        // Keys go through scalar(), which opens no frames, so a container used as
                        // a key ends in the default case of scalarAt() and is refused. Other
                        // scalars that are not text fail the check below.
                        auto key = scalar(readRef(refs + i * refSize_));
                        auto* text = key.get<std::string>();
                        if (!text) throwCorrupt();
                        frame.keys.push_back(std::move(*text));
                    }
                    // All key references come first, then all value references in the same order.
                    // With 3 entries and 1-byte references the values start at refs + 3.
                    frame.valueRefs = refs + count * refSize_;
                } else {
                    frame.array.reserve(count);
                    frame.valueRefs = refs;
                }
                onStack_[object] = 1;
                stack.push_back(std::move(frame));
                return std::nullopt;
            }
            default:
                return scalarAt(position);
        }
    }

    PropertyListValue scalar(std::uint64_t object) {
        spend(sizeof(PropertyListValue));
        return scalarAt(offsetOf(object));
    }

    // Reads the object at a position that offsetOf() has approved. throwCorrupt() always throws,
    // so no case runs on into the next one.
    PropertyListValue scalarAt(std::size_t position) {
        const std::uint8_t marker = bytes_[position];
        const std::uint8_t low = marker & 0x0F;
        switch (marker & 0xF0) {
            case 0x00:
                if (marker == kFalse) return false;
                if (marker == kTrue) return true;
                throwCorrupt();  // null and fill bytes are no values
            case kInteger: {
                // The low bits are the power of two of the width, so 0 to 4 stand for 1, 2, 4, 8
                // and 16 bytes.
                if (low > 4) throwCorrupt();
                const std::size_t width = std::size_t{1} << low;
                require(position + 1, width);
                const std::uint8_t* p = bytes_.data() + position + 1;
                // Shorter integers are unsigned: the single byte FF is 255. Eight bytes are two's
                // complement, so eight times FF is -1.
                if (width < 8) return static_cast<std::int64_t>(readBigEndian(p, width));
                if (width == 8) return static_cast<std::int64_t>(readBigEndian(p, 8));
                // 16 bytes: how unsigned values past the signed range are written. Those
                // have no integer here and are refused rather than silently changed.
                const std::uint64_t high = readBigEndian(p, 8);
                const std::uint64_t lowBits = readBigEndian(p + 8, 8);
                const auto value = static_cast<std::int64_t>(lowBits);
                // Accepts the 16 bytes only when the high half merely extends the sign of the low
                // half. 2^63 has a high half of zero but a low half that turns negative, so it is
                // refused.
                if ((high == 0 && value >= 0) || (high == ~std::uint64_t{0} && value < 0))
                    return value;
                throwCorrupt();
            }
            case kReal:
                if (low == 2) {
                    require(position + 1, 4);
                    const auto bits =
                        static_cast<std::uint32_t>(readBigEndian(bytes_.data() + position + 1, 4));
                    return static_cast<double>(std::bit_cast<float>(bits));
                }
                if (low == 3) {
                    require(position + 1, 8);
                    return doubleFromBits(readBigEndian(bytes_.data() + position + 1, 8));
                }
                throwCorrupt();
            case 0x30:
                if (marker != kDate) throwCorrupt();
                require(position + 1, 8);
                return Date(doubleFromBits(readBigEndian(bytes_.data() + position + 1, 8)));
            case kData: {
                std::size_t payload = 0;
                const std::uint64_t count = readCount(position, payload);
                // The range is checked before the budget is charged and before the bytes are
                // touched; the string cases below keep the same order.
                require(payload, count);
                spend(count);
                return Data(bytes_.data() + payload, static_cast<std::size_t>(count));
            }
            case kASCIIString: {
                std::size_t payload = 0;
                const std::uint64_t count = readCount(position, payload);
                require(payload, count);
                spend(count);
                std::string text(reinterpret_cast<const char*>(bytes_.data() + payload),
                                 static_cast<std::size_t>(count));
                // A byte of 0x80 or above would not be ASCII and could make the text invalid
                // UTF-8.
                for (char c : text) {
                    if (static_cast<unsigned char>(c) >= 0x80) throwCorrupt();
                }
                return text;
            }
            case kUTF16String: {
                std::size_t payload = 0;
                const std::uint64_t count = readCount(position, payload);
                // The count is in 16-bit units, not bytes. This test comes first so that neither
                // count * 2 nor count * 3 can overflow.
                if (count > tableOffset_ / 2) throwCorrupt();
                require(payload, count * 2);
                // One unit makes at most three bytes of UTF-8, and a surrogate pair makes four
                // from two units, so this covers the longest result.
                spend(count * 3);
                std::string text;
                text.reserve(static_cast<std::size_t>(count));
                const std::uint8_t* p = bytes_.data() + payload;
                for (std::uint64_t i = 0; i < count; ++i) {
                    char32_t unit = static_cast<char32_t>(readBigEndian(p + 2 * i, 2));
                    // A low surrogate is valid only straight after a high one, where the branch
                    // below consumes it. Reaching one here means that it stands alone.
                    if (unit >= 0xDC00 && unit <= 0xDFFF) throwCorrupt();
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        if (i + 1 >= count) throwCorrupt();
                        const auto second =
                            static_cast<char32_t>(readBigEndian(p + 2 * (i + 1), 2));
                        if (second < 0xDC00 || second > 0xDFFF) throwCorrupt();
                        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (second - 0xDC00);
                        ++i;
                    }
                    appendUTF8(text, unit);
                }
                return text;
            }
            case kUID: {
                // The low bits are the byte count less one: 80 is followed by one byte and 87 by
                // eight.
                if (!keepUIDs_ || low > 7) throwCorrupt();
                require(position + 1, low + 1u);
                return PropertyListUID{readBigEndian(bytes_.data() + position + 1, low + 1u)};
            }
            default:
                // Sets and unknown markers have no value here.
                throwCorrupt();
        }
    }

    void add(Frame& frame, PropertyListValue value) {
        if (frame.dictionary) {
            // Each key is moved out once, as next then steps past it. If a key occurs twice, the
            // later value replaces the earlier one.
            frame.dict.insert_or_assign(std::move(frame.keys[frame.next]), std::move(value));
        } else {
            frame.array.push_back(std::move(value));
        }
        ++frame.next;
    }

    std::span<const std::uint8_t> bytes_;
    bool keepUIDs_ = false;
    std::size_t offsetSize_ = 0;
    std::size_t refSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::size_t tableOffset_ = 0;
    std::uint64_t budget_ = 0;
    // One entry per object, nonzero while that container has a frame on the stack.
    std::vector<std::uint8_t> onStack_;
};

// ---------------------------------------------------------------------------------------

std::size_t bytesFor(std::uint64_t value) {
    // The fewest bytes that hold the value, and at least one: 0 and 255 need 1, 256 needs 2, 65536
    // needs 3. The width < 8 test must come first, since shifting a 64-bit value by 64 is
    // undefined.
    std::size_t width = 1;
    while (width < 8 && (value >> (8 * width)) != 0) ++width;
    return width;
}

// Bits above the given width are dropped without notice, so callers must choose a width that holds
// the value.
void appendBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
    for (std::size_t i = width; i-- > 0;)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void appendInteger(std::vector<std::uint8_t>& out, std::int64_t value) {
    // Negative numbers need the full 8 bytes, because the reader takes shorter integers as
    // unsigned.
    if (value < 0) {
        out.push_back(kInteger | 3);
        appendBigEndian(out, static_cast<std::uint64_t>(value), 8);
        return;
    }
    const auto u = static_cast<std::uint64_t>(value);
    // Picks the smallest of 1, 2, 4 or 8 bytes. 300 gives power 1 and is written as 11 01 2C.
    std::uint8_t power = 0;
    if (u > 0xFF) power = 1;
    if (u > 0xFFFF) power = 2;
    if (u > 0xFFFFFFFFu) power = 3;
    out.push_back(static_cast<std::uint8_t>(kInteger | power));
    appendBigEndian(out, u, std::size_t{1} << power);
}

void appendMarker(std::vector<std::uint8_t>& out, std::uint8_t type, std::uint64_t count) {
    // 15 itself must use the long form, as a low half of 0x0F announces a separate count. An array
    // of 15 elements starts with AF 10 0F.
    if (count < 0x0F) {
        out.push_back(static_cast<std::uint8_t>(type | count));
        return;
    }
    out.push_back(static_cast<std::uint8_t>(type | 0x0F));
    appendInteger(out, static_cast<std::int64_t>(count));
}

void appendString(std::vector<std::uint8_t>& out, const std::string& text) {
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        appendMarker(out, kASCIIString, text.size());
        out.insert(out.end(), text.begin(), text.end());
        return;
    }
    if (!isValidUTF8(text)) throwUnwritable("\"" + text + "\"", "Text is not valid UTF-8.");
    // The units are collected first because the marker in front of them needs their number, which
    // is neither the byte length nor the number of characters. An é followed by U+1F600 takes 6
    // bytes of UTF-8 but 3 units.
    std::vector<std::uint16_t> units;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Scalar scalar = *decodeUtf8(text, i);  // checked valid above
        char32_t cp = scalar.value;
        i += scalar.length;
        if (cp >= 0x10000) {
            // The reverse of the pairing in scalarAt(): U+1F600 leaves 0xF600, which splits into
            // 0x3D and 0x200 and gives D83D DE00.
            cp -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(cp));
        }
    }
    appendMarker(out, kUTF16String, units.size());
    for (std::uint16_t unit : units) appendBigEndian(out, unit, 2);
}

// One object to be written; its index in the list is its object number. The pointers lead into the
// caller's tree, which must not change while it is being written. firstChild has a meaning only
// for arrays and dictionaries.
struct Item {
    const PropertyListValue* value = nullptr;  // null for a dictionary key
    const std::string* key = nullptr;
    int depth = 0;
    std::uint64_t firstChild = 0;
};

}  // namespace

PropertyListValue readBinary(const Data& data, bool keepUIDs) {
    return BinaryReader(data.span(), keepUIDs).read();
}

Data writeBinary(const PropertyListValue& root) {
    // Breadth first, so each container's children get consecutive numbers: an array's
    // elements, or a dictionary's keys followed by its values.
    std::vector<Item> items;
    // The root becomes object 0, which the trailer relies on. Its depth is 1, so 512 nested
    // containers can be written, the same number that the reader accepts.
    items.push_back({&root, nullptr, 1, 0});
    // The list grows while it is walked, so the size is read again on every pass. Entries are
    // reached by index because push_back may move them; the value pointer stays good, as it points
    // into the tree and not into the list.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PropertyListValue* value = items[i].value;
        if (!value) continue;
        const int depth = items[i].depth;
        if (const auto* array = value->get<PropertyListArray>()) {
            if (depth > PropertyListSerialization::kMaximumDepth)
                throwUnwritable("array", "Nesting is too deep.");
            // Taken before the children are appended, so it is the number of the first one. A root
            // array of two elements gets 1, and its elements are objects 1 and 2.
            items[i].firstChild = items.size();
            for (const auto& element : *array) items.push_back({&element, nullptr, depth + 1, 0});
        } else if (const auto* dict = value->get<PropertyListDictionary>()) {
            if (depth > PropertyListSerialization::kMaximumDepth)
                throwUnwritable("dictionary", "Nesting is too deep.");
            items[i].firstChild = items.size();
            // Two passes over the same map keep the orders equal, so key k belongs to value k. A
            // root of {"a": 1, "b": 2} has its keys at 1 and 2 and its values at 3 and 4.
            for (const auto& entry : *dict) items.push_back({nullptr, &entry.first, depth + 1, 0});
            for (const auto& entry : *dict) items.push_back({&entry.second, nullptr, depth + 1, 0});
        }
    }

    // The largest number referred to is the last index, so 256 objects still fit in one-byte
    // references. The list holds at least the root, so the subtraction cannot wrap.
    const std::size_t refSize = bytesFor(items.size() - 1);
    std::vector<std::uint8_t> out(kBinaryMagic.begin(), kBinaryMagic.end());
    std::vector<std::uint64_t> offsets;
    offsets.reserve(items.size());
    for (const Item& item : items) {
        // Recorded before the object is appended, once per item and in list order, so entry n of
        // the table belongs to object n.
        offsets.push_back(out.size());
        if (!item.value) {
            appendString(out, *item.key);
            continue;
        }
        switch (item.value->type()) {
            case PropertyListValue::Type::boolean:
                out.push_back(*item.value->get<bool>() ? kTrue : kFalse);
                break;
            case PropertyListValue::Type::integer:
                appendInteger(out, *item.value->get<std::int64_t>());
                break;
            case PropertyListValue::Type::real:
                out.push_back(kReal | 3);
                appendBigEndian(out, std::bit_cast<std::uint64_t>(*item.value->get<double>()), 8);
                break;
            case PropertyListValue::Type::date:
                out.push_back(kDate);
                appendBigEndian(out,
                                std::bit_cast<std::uint64_t>(
                                    item.value->get<Date>()->timeIntervalSinceReferenceDate()),
                                8);
                break;
            case PropertyListValue::Type::string:
                appendString(out, *item.value->get<std::string>());
                break;
            case PropertyListValue::Type::data: {
                const Data& data = *item.value->get<Data>();
                appendMarker(out, kData, data.size());
                out.insert(out.end(), data.bytes().begin(), data.bytes().end());
                break;
            }
            case PropertyListValue::Type::array: {
                const std::size_t count = item.value->get<PropertyListArray>()->size();
                appendMarker(out, kArray, count);
                for (std::size_t k = 0; k < count; ++k)
                    appendBigEndian(out, item.firstChild + k, refSize);
                break;
            }
            case PropertyListValue::Type::dictionary: {
                const std::size_t count = item.value->get<PropertyListDictionary>()->size();
                appendMarker(out, kDictionary, count);
                // Keys and values were numbered without a gap, so one run over 2 * count numbers
                // writes all the key references and then all the value references.
                for (std::size_t k = 0; k < 2 * count; ++k)
                    appendBigEndian(out, item.firstChild + k, refSize);
                break;
            }
            case PropertyListValue::Type::uid: {
                const std::uint64_t uid = item.value->get<PropertyListUID>()->value;
                const std::size_t width = bytesFor(uid);
                // Stores the width less one, the form that the kUID case of scalarAt() expects.
                out.push_back(static_cast<std::uint8_t>(kUID | (width - 1)));
                appendBigEndian(out, uid, width);
                break;
            }
        }
    }

    const std::uint64_t tableOffset = out.size();
    // Every object starts before the table, so a width that holds the table's own position holds
    // all the offsets too.
    const std::size_t offsetSize = bytesFor(tableOffset);
    for (std::uint64_t offset : offsets) appendBigEndian(out, offset, offsetSize);
    // Fills trailer bytes 0 to 5. With the two widths and three 8-byte numbers the trailer comes
    // to 6 + 2 + 24 = 32 bytes, and the order must match readTrailer().
    out.insert(out.end(), 6, 0);
    out.push_back(static_cast<std::uint8_t>(offsetSize));
    out.push_back(static_cast<std::uint8_t>(refSize));
    appendBigEndian(out, items.size(), 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, tableOffset, 8);
    return Data(std::move(out));
}

}  // namespace platform::plist_detail
