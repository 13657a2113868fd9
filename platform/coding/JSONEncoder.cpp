/*
 * Turns a value into JSON bytes in two passes: the value's coding first fills a tree of nodes,
 * then a writer walks that tree and appends text. One shared state per call owns the nodes, path
 * entries, encoders and containers, linked by plain pointers. A container writes into the node it
 * was given, and nested values go through one common function that handles dates and base64 data
 * itself and hands other values a new encoder. Numbers, strings and keys are checked while the
 * tree is built, so the writer has no error path of its own.
 */
#include "platform/coding/JSONEncoder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "platform/coding/CodingErrors.h"
#include "platform/coding/JSONSupport.h"
#include "platform/core/Date.h"
#include "platform/core/Iso8601.h"

namespace platform {

namespace {

using json_detail::Arena;
using json_detail::PathNode;
using json_detail::PathTail;

// Records mostly have a handful of fields; reserving that many saves regrowing.
constexpr std::size_t kTypicalMemberCount = 8;

constexpr const char* kKeyedContainerTwice =
    "Attempt to push new keyed encoding container when already previously encoded at this path.";
constexpr const char* kUnkeyedContainerTwice =
    "Attempt to push new unkeyed encoding container when already previously encoded at this path.";
constexpr const char* kSingleValueTwice =
    "Attempt to encode value through single value container when previously value already encoded.";
constexpr const char* kInvalidUTF8 = "Unable to encode a string that is not valid UTF-8.";
constexpr const char* kDateOutOfRange =
    "Unable to encode a date this far from the present as ISO 8601.";

// The encoded tree. Nodes live in the call's arena and never move, so containers handed
// out earlier stay valid however the tree grows around them.
struct Node;
// The keys of one object are distinct, which slot ensures and sorting relies on. The pointer does
// not own its node: replacing a value swaps the pointer, and the old node stays in the arena until
// the state goes.
struct Member {
    std::string key;
    Node* value;
};
struct Node {
    enum class Kind : std::uint8_t {
        unset,  // nothing written yet: written out as an empty object
        null,
        boolean,
        integer,
        unsignedInteger,
        number,
        floatNumber,
        string,
        object,
        array,
    };
    Kind kind = Kind::unset;
    // The active member must match the kind, which store sets together with it. Float has its own
    // member so that 0.1f is later written as 0.1; widened to double it would come out as
    // 0.10000000149011612.
    union {
        bool boolean;
        std::int64_t integer;
        std::uint64_t unsignedInteger;
        double number;
        float floatNumber;
    } scalar{};
    std::string text;
    std::vector<Member> members;
    std::vector<Node*> elements;
};

[[noreturn]] void throwInvalid(std::string valueDescription, const PathTail& where,
                               std::string debugDescription) {
    throw EncodingError::invalidValue(
        std::move(valueDescription),
        CodingErrorContext{where.materialize(), std::move(debugDescription), nullptr});
}

// NaN has to be tested first, because NaN < 0 is false and it would be reported as infinity. For a
// Double of minus infinity the value is described as -inf and the message names it
// -Double.infinity.
template <class F>
[[noreturn]] void throwNonFinite(F value, const char* typeName, const PathTail& where) {
    std::string name = typeName;
    std::string text = std::isnan(value) ? name + ".nan"
                       : value < 0       ? "-" + name + ".infinity"
                                         : name + ".infinity";
    throwInvalid(json_detail::nonFiniteDescription(value), where,
                 "Unable to encode " + text + " directly in JSON.");
}

// The order of the branches matters: bool counts as unsigned and would be written as 1 rather than
// true, and is_signed_v also holds for double and float, which would lose their fraction as
// integers. The finite checks run before the kind is set, so a refused number leaves the node
// unset.
template <class T>
void store(Node& node, T value, const PathTail& where) {
    if constexpr (std::is_same_v<T, bool>) {
        node.kind = Node::Kind::boolean;
        node.scalar.boolean = value;
    } else if constexpr (std::is_same_v<T, double>) {
        if (!std::isfinite(value)) throwNonFinite(value, "Double", where);
        node.kind = Node::Kind::number;
        node.scalar.number = value;
    } else if constexpr (std::is_same_v<T, float>) {
        if (!std::isfinite(value)) throwNonFinite(value, "Float", where);
        node.kind = Node::Kind::floatNumber;
        node.scalar.floatNumber = value;
    } else if constexpr (std::is_signed_v<T>) {
        node.kind = Node::Kind::integer;
        // An Int8 is a number here, not a character.
        node.scalar.integer = value;  // NOLINT(bugprone-signed-char-misuse)
    } else {
        node.kind = Node::Kind::unsignedInteger;
        node.scalar.unsignedInteger = value;
    }
}

void storeText(Node& node, std::string_view value, const PathTail& where) {
    if (!json_detail::isValidUTF8(value)) {
        throwInvalid("\"" + json_detail::lossyUTF8(value) + "\"", where, kInvalidUTF8);
    }
    node.kind = Node::Kind::string;
    node.text.assign(value);
}

class EncodeState;

// One encoder stands for one node, and the first container or value written through it fixes that
// node's kind. A second container of the same kind is allowed and adds to the same node, so two
// calls to container() fill one object.
class SubEncoder final : public Encoder {
  public:
    SubEncoder(EncodeState* state, const PathNode* path, Node* node)
        : state_(state), path_(path), node_(node) {}

    CodingPath codingPath() const override { return json_detail::pathOf(path_); }
    const UserInfo& userInfo() const override;
    std::shared_ptr<KeyedEncodingContainer> container() override;
    std::shared_ptr<UnkeyedEncodingContainer> unkeyedContainer() override;
    std::shared_ptr<SingleValueEncodingContainer> singleValueContainer() override;

    EncodeState* state() const { return state_; }
    const PathNode* path() const { return path_; }
    Node* node() const { return node_; }

  private:
    // A plain pointer, since the state owns this encoder through its arena; a shared one would
    // form a cycle and the state would never be freed.
    EncodeState* state_;
    const PathNode* path_;
    Node* node_;
};

class KeyedContainer final : public KeyedEncodingContainer {
  public:
    KeyedContainer(EncodeState* state, const PathNode* path, Node* object)
        : state_(state), path_(path), object_(object) {}

    CodingPath codingPath() const override { return json_detail::pathOf(path_); }
    void encodeNil(const CodingKey& key) override { slot(key)->kind = Node::Kind::null; }
// Primitives take no path entry from the arena: the PathTail points at the caller's key, which is
// enough because it is used up before the call returns.
#define X(T)                                                       \
    void encodePrimitive(T value, const CodingKey& key) override { \
        store(*slot(key), value, {path_, &key});                   \
    }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void encodePrimitive(std::string_view value, const CodingKey& key) override {
        storeText(*slot(key), value, {path_, &key});
    }
    void encodeGeneric(const EncodableRef& value, const CodingKey& key) override;
    std::shared_ptr<KeyedEncodingContainer> nestedContainer(const CodingKey& key) override;
    std::shared_ptr<UnkeyedEncodingContainer> nestedUnkeyedContainer(const CodingKey& key) override;
    std::shared_ptr<Encoder> superEncoder() override { return superEncoder(CodingKey::superKey()); }
    std::shared_ptr<Encoder> superEncoder(const CodingKey& key) override;

  private:
    // The fresh node for the key's value; a key encoded again replaces its earlier value.
    Node* slot(const CodingKey& key);

    EncodeState* state_;
    const PathNode* path_;
    Node* object_;
};

class UnkeyedContainer final : public UnkeyedEncodingContainer {
  public:
    UnkeyedContainer(EncodeState* state, const PathNode* path, Node* array)
        : state_(state), path_(path), array_(array) {}

    CodingPath codingPath() const override { return json_detail::pathOf(path_); }
    int count() const override { return static_cast<int>(array_->elements.size()); }
    void encodeNil() override { append()->kind = Node::Kind::null; }
// The index is read before append() grows the array, so the first element is reported as index 0
// and not 1.
#define X(T)                                              \
    void encodePrimitive(T value) override {              \
        const int index = count();                        \
        store(*append(), value, {path_, nullptr, index}); \
    }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void encodePrimitive(std::string_view value) override {
        const int index = count();
        storeText(*append(), value, {path_, nullptr, index});
    }
    void encodeGeneric(const EncodableRef& value) override;
    std::shared_ptr<KeyedEncodingContainer> nestedContainer() override;
    std::shared_ptr<UnkeyedEncodingContainer> nestedUnkeyedContainer() override;
    std::shared_ptr<Encoder> superEncoder() override;

  private:
    Node* append();

    EncodeState* state_;
    const PathNode* path_;
    Node* array_;
};

class SingleContainer final : public SingleValueEncodingContainer {
  public:
    explicit SingleContainer(SubEncoder* encoder) : encoder_(encoder) {}

    CodingPath codingPath() const override { return encoder_->codingPath(); }
    void encodeNil() override { target()->kind = Node::Kind::null; }
#define X(T) \
    void encodePrimitive(T value) override { store(*target(), value, {encoder_->path()}); }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void encodePrimitive(std::string_view value) override {
        storeText(*target(), value, {encoder_->path()});
    }
    void encodeGeneric(const EncodableRef& value) override;

  private:
    // A single value is written once; a second write is a fault of the value's coding.
    Node* target() {
        Node* node = encoder_->node();
        // The kind doubles as the written mark. Encoding 1 and then 2 throws at the second and
        // keeps the 1; null counts as written too, and so does a keyed or unkeyed container opened
        // earlier on the same encoder.
        if (node->kind != Node::Kind::unset)
            throwInvalid("", {encoder_->path()}, kSingleValueTwice);
        return node;
    }

    SubEncoder* encoder_;
};

// Everything one encode call makes. Containers are handed out as shared pointers that
// share ownership of the whole state, so a container kept too long is still safe.
class EncodeState : public std::enable_shared_from_this<EncodeState> {
  public:
    // The strategies and userInfo are copied, so changing them on the encoder while a value's
    // coding runs does not affect this call. The output formatting is not copied; it is read from
    // the encoder once the tree is complete.
    explicit EncodeState(const JSONEncoder& options)
        : dateStrategy(options.dateEncodingStrategy),
          dataStrategy(options.dataEncodingStrategy),
          userInfo(options.userInfo) {}

    // Uses the aliasing constructor of shared_ptr: the result points at an arena object but counts
    // as an owner of the state. The state must itself be held by a shared_ptr for shared_from_this
    // to work, which is why encodeValue creates it with make_shared.
    template <class T>
    std::shared_ptr<T> share(T* object) {
        return std::shared_ptr<T>(shared_from_this(), object);
    }

    const JSONEncoder::DateEncodingStrategy dateStrategy;
    const JSONEncoder::DataEncodingStrategy dataStrategy;
    const UserInfo userInfo;
    Arena<Node> nodes;
    Arena<PathNode> paths;
    Arena<SubEncoder> encoders;
    Arena<KeyedContainer> keyed;
    Arena<UnkeyedContainer> unkeyed;
    Arena<SingleContainer> singles;
    // Key positions of large objects, so that encoding a big dictionary stays linear.
    std::unordered_map<const Node*, std::unordered_map<std::string, std::size_t>> memberIndexes;
};

const UserInfo& SubEncoder::userInfo() const { return state_->userInfo; }

std::shared_ptr<KeyedEncodingContainer> SubEncoder::container() {
    if (node_->kind == Node::Kind::unset) {
        // The kind is set on request, not at the first member, so a type that opens a container
        // and writes nothing still yields {} and passes the top-level check in encodeValue.
        node_->kind = Node::Kind::object;
        node_->members.reserve(kTypicalMemberCount);
    } else if (node_->kind != Node::Kind::object) {
        throwInvalid("", {path_}, kKeyedContainerTwice);
    }
    return state_->share(state_->keyed.make(state_, path_, node_));
}

std::shared_ptr<UnkeyedEncodingContainer> SubEncoder::unkeyedContainer() {
    if (node_->kind == Node::Kind::unset) {
        node_->kind = Node::Kind::array;
    } else if (node_->kind != Node::Kind::array) {
        throwInvalid("", {path_}, kUnkeyedContainerTwice);
    }
    return state_->share(state_->unkeyed.make(state_, path_, node_));
}

// No check happens here: a conflict is found at the first write, in target(), so asking for this
// container and not using it leaves the node free for container().
std::shared_ptr<SingleValueEncodingContainer> SubEncoder::singleValueContainer() {
    return state_->share(state_->singles.make(this));
}

void encodeDate(EncodeState& state, Node& node, Date date, const PathTail& where) {
    switch (state.dateStrategy) {
        case JSONEncoder::DateEncodingStrategy::deferredToDate:
            // The date's own coding: one Double of seconds since 2001.
            store(node, date.timeIntervalSinceReferenceDate(), where);
            return;
        case JSONEncoder::DateEncodingStrategy::secondsSince1970:
            store(node, date.timeIntervalSince1970(), where);
            return;
        case JSONEncoder::DateEncodingStrategy::millisecondsSince1970:
            // A date 1.5 seconds after 1970 becomes 1500, written without a fraction. If the
            // product overflows to infinity, store refuses it.
            store(node, date.timeIntervalSince1970() * 1000.0, where);
            return;
        case JSONEncoder::DateEncodingStrategy::iso8601: {
            const double seconds = date.timeIntervalSince1970();
            // This branch does not pass through store, so it needs its own finite check. Running
            // it first also reports a NaN date as a number problem rather than as a date out of
            // range.
            if (!std::isfinite(seconds)) throwNonFinite(seconds, "Double", where);
            auto text = writeIso8601(date);
            if (!text) throwInvalid(date.description(), where, kDateOutOfRange);
            node.kind = Node::Kind::string;
            node.text = std::move(*text);
            return;
        }
    }
}

// Encodes any value into node, intercepting the types the JSON form knows. The value's
// path is parent plus the key or index, when one is given.
void encodeGenericInto(EncodeState& state, Node& node, const EncodableRef& value,
                       const PathNode* parent, const CodingKey* key, int index) {
    const PathTail where{parent, key, index};
    if (const Date* date = value.as<Date>()) {
        encodeDate(state, node, *date, where);
        return;
    }
    const Data* data = value.as<Data>();
    // With deferredToData this test fails and the bytes are encoded by Data's own coding below,
    // like an ordinary value.
    if (data != nullptr && state.dataStrategy == JSONEncoder::DataEncodingStrategy::base64) {
        node.kind = Node::Kind::string;
        node.text = data->base64EncodedString();
        return;
    }
    // Without a key or index, as for the root or a value inside a single value container, the
    // parent's path is reused unchanged.
    const PathNode* path = parent;
    if (key != nullptr) {
        path = state.paths.make(parent, *key, -1);
    } else if (index >= 0) {
        path = state.paths.make(parent, CodingKey(""), index);
    }
    // The encoder comes from the arena and not the stack because single value containers point at
    // it and may be kept after encodeTo returns.
    SubEncoder* encoder = state.encoders.make(&state, path, &node);
    value.encodeTo(*encoder);
}

// Looks the key up in one of two ways: a linear scan while the object has fewer than 16 members, a
// hash index from then on. A repeated key keeps its first position, so encoding a, b, a gives a
// with the new value, then b.
Node* KeyedContainer::slot(const CodingKey& key) {
    constexpr std::size_t kIndexedFrom = 16;
    if (!json_detail::isValidUTF8(key.stringValue)) {
        throwInvalid("\"" + json_detail::lossyUTF8(key.stringValue) + "\"", {path_, &key},
                     kInvalidUTF8);
    }
    auto& members = object_->members;
    // A replaced value gets a new node rather than a reset one, so nothing of the old value
    // carries over, and containers still holding the old node write outside the tree.
    Node* node = state_->nodes.make();
    if (members.size() < kIndexedFrom) {
        for (Member& member : members) {
            if (member.key == key.stringValue) return member.value = node;
        }
    } else {
        auto& index = state_->memberIndexes[object_];
        // The sizes differ on the first visit at 16 members, when the index is empty; it is then
        // filled from the member list. Afterwards both grow together, even with several containers
        // on the same object, as they share the index through the node.
        if (index.size() != members.size()) {
            index.clear();
            for (std::size_t i = 0; i < members.size(); ++i) index.emplace(members[i].key, i);
        }
        // One emplace both searches and inserts. members.size() is the position that push_back
        // below will give the new member, so the 17th key is indexed as 16.
        const auto [it, added] = index.emplace(key.stringValue, members.size());
        if (!added) return members[it->second].value = node;
    }
    members.push_back({key.stringValue, node});
    return node;
}

// The member is placed before its value is encoded, so output order follows the order of the
// calls, and a value that writes nothing still appears, as {}.
void KeyedContainer::encodeGeneric(const EncodableRef& value, const CodingKey& key) {
    encodeGenericInto(*state_, *slot(key), value, path_, &key, -1);
}

std::shared_ptr<KeyedEncodingContainer> KeyedContainer::nestedContainer(const CodingKey& key) {
    Node* node = slot(key);
    node->kind = Node::Kind::object;
    node->members.reserve(kTypicalMemberCount);
    const PathNode* path = state_->paths.make(path_, key, -1);
    return state_->share(state_->keyed.make(state_, path, node));
}

std::shared_ptr<UnkeyedEncodingContainer> KeyedContainer::nestedUnkeyedContainer(
    const CodingKey& key) {
    Node* node = slot(key);
    node->kind = Node::Kind::array;
    const PathNode* path = state_->paths.make(path_, key, -1);
    return state_->share(state_->unkeyed.make(state_, path, node));
}

std::shared_ptr<Encoder> KeyedContainer::superEncoder(const CodingKey& key) {
    Node* node = slot(key);
    const PathNode* path = state_->paths.make(path_, key, -1);
    return state_->share(state_->encoders.make(state_, path, node));
}

Node* UnkeyedContainer::append() {
    Node* node = state_->nodes.make();
    array_->elements.push_back(node);
    return node;
}

void UnkeyedContainer::encodeGeneric(const EncodableRef& value) {
    // Read in a statement of its own, because arguments are evaluated in no fixed order and
    // append() changes the count.
    const int index = count();
    encodeGenericInto(*state_, *append(), value, path_, nullptr, index);
}

std::shared_ptr<KeyedEncodingContainer> UnkeyedContainer::nestedContainer() {
    const PathNode* path = state_->paths.make(path_, CodingKey(""), count());
    Node* node = append();
    node->kind = Node::Kind::object;
    return state_->share(state_->keyed.make(state_, path, node));
}

std::shared_ptr<UnkeyedEncodingContainer> UnkeyedContainer::nestedUnkeyedContainer() {
    const PathNode* path = state_->paths.make(path_, CodingKey(""), count());
    Node* node = append();
    node->kind = Node::Kind::array;
    return state_->share(state_->unkeyed.make(state_, path, node));
}

std::shared_ptr<Encoder> UnkeyedContainer::superEncoder() {
    const PathNode* path = state_->paths.make(path_, CodingKey(""), count());
    return state_->share(state_->encoders.make(state_, path, append()));
}

void SingleContainer::encodeGeneric(const EncodableRef& value) {
    encodeGenericInto(*encoder_->state(), *target(), value, encoder_->path(), nullptr, -1);
}

// The growing output, kept as the bytes the result is made of so nothing is copied.
class Output {
  public:
    explicit Output(std::size_t expected) { bytes_.reserve(expected); }

    void push_back(char c) { bytes_.push_back(static_cast<std::uint8_t>(c)); }
    void append(const char* text, std::size_t count) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(text);
        bytes_.insert(bytes_.end(), p, p + count);
    }
    void append(std::string_view text, std::size_t from, std::size_t count) {
        append(text.data() + from, count);
    }
    void append(std::size_t count, char c) {
        bytes_.insert(bytes_.end(), count, static_cast<std::uint8_t>(c));
    }
    Output& operator+=(std::string_view text) {
        append(text.data(), text.size());
        return *this;
    }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
};

// Writes the tree as the platform's JSON writer does.
class Writer {
  public:
    Writer(Output& out, const JSONEncoder::OutputFormatting& format) : out_(out), format_(format) {}

    void write(const Node& node, int depth) {
        switch (node.kind) {
            // Can occur for members and elements, for example an unused super encoder, but not for
            // the root, which encodeValue refuses in this state.
            case Node::Kind::unset:
                out_ += "{}";
                return;
            case Node::Kind::null:
                out_ += "null";
                return;
            case Node::Kind::boolean:
                out_ += node.scalar.boolean ? "true" : "false";
                return;
            case Node::Kind::integer:
                appendInteger(node.scalar.integer);
                return;
            case Node::Kind::unsignedInteger:
                appendInteger(node.scalar.unsignedInteger);
                return;
            case Node::Kind::number: {
                char buffer[json_detail::kNumberBufferSize];
                out_.append(buffer, json_detail::formatDouble(buffer, node.scalar.number));
                return;
            }
            case Node::Kind::floatNumber: {
                char buffer[json_detail::kNumberBufferSize];
                out_.append(buffer, json_detail::formatFloat(buffer, node.scalar.floatNumber));
                return;
            }
            case Node::Kind::string:
                writeString(node.text);
                return;
            case Node::Kind::object:
                writeObject(node, depth);
                return;
            case Node::Kind::array:
                writeArray(node, depth);
                return;
        }
    }

  private:
    template <class I>
    void appendInteger(I value) {
        // The longest values, -9223372036854775808 and 18446744073709551615, take 20 characters,
        // so to_chars cannot run out of room. It writes no terminator, hence the length from
        // result.ptr.
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
    }

    void newline(int depth) {
        out_.push_back('\n');
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    void writeObject(const Node& node, int depth) {
        if (node.members.empty()) {
            out_ += "{}";
            return;
        }
        out_.push_back('{');
        // Pretty printing puts each member one level deeper than the brace: an object holding a =
        // 1 becomes a line with {, a line with two spaces and "a" : 1, and a line with }.
        const auto writeMember = [&](const Member& member, bool first) {
            if (!first) out_.push_back(',');
            if (format_.prettyPrinted) newline(depth + 1);
            writeString(member.key);
            out_ += format_.prettyPrinted ? " : " : ":";
            write(*member.value, depth + 1);
        };
        if (format_.sortedKeys) {
            std::vector<const Member*> sorted;
            sorted.reserve(node.members.size());
            for (const Member& member : node.members) sorted.push_back(&member);
            // Compares bytes, so B comes before a and a10 before a2. std::sort does not keep equal
            // items in order, which does not matter because the keys are distinct.
            std::sort(sorted.begin(), sorted.end(),
                      [](const Member* a, const Member* b) { return a->key < b->key; });
            for (std::size_t i = 0; i < sorted.size(); ++i) writeMember(*sorted[i], i == 0);
        } else {
            for (std::size_t i = 0; i < node.members.size(); ++i)
                writeMember(node.members[i], i == 0);
        }
        if (format_.prettyPrinted) newline(depth);
        out_.push_back('}');
    }

    void writeArray(const Node& node, int depth) {
        if (node.elements.empty()) {
            out_ += "[]";
            return;
        }
        out_.push_back('[');
        for (std::size_t i = 0; i < node.elements.size(); ++i) {
            if (i > 0) out_.push_back(',');
            if (format_.prettyPrinted) newline(depth + 1);
            write(*node.elements[i], depth + 1);
        }
        if (format_.prettyPrinted) newline(depth);
        out_.push_back(']');
    }

    // Copies unescaped stretches in one piece; run is the start of the bytes not yet written. For
    // a"b the quote at 1 flushes a, writes the escape and sets run to 2, and the final append adds
    // b.
    void writeString(std::string_view text) {
        out_.push_back('"');
        std::size_t run = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Where char is signed, bytes from 0x80 up would be negative and look like control
            // characters; as unsigned they pass through and multi-byte UTF-8 is written as it is.
            const auto c = static_cast<unsigned char>(text[i]);
            const char* escape = nullptr;
            // Declared outside the switch because escape may point into it until the append below.
            char unicode[7];
            if (c >= 0x20 && c != '"' && c != '\\' && c != '/') continue;
            switch (c) {
                case '"':
                    escape = "\\\"";
                    break;
                case '\\':
                    escape = "\\\\";
                    break;
                case '/':
                    // Continues the outer loop, not the switch, so the slash stays in the current
                    // run.
                    if (format_.withoutEscapingSlashes) continue;
                    escape = "\\/";
                    break;
                case '\b':
                    escape = "\\b";
                    break;
                case '\f':
                    escape = "\\f";
                    break;
                case '\n':
                    escape = "\\n";
                    break;
                case '\r':
                    escape = "\\r";
                    break;
                case '\t':
                    escape = "\\t";
                    break;
                // Only bytes below 0x20 without a short form get here, so the first two hex digits
                // are 0: the byte 0x1f becomes 001f after the backslash and u.
                default: {
                    static constexpr char kHex[] = "0123456789abcdef";
                    unicode[0] = '\\';
                    unicode[1] = 'u';
                    unicode[2] = '0';
                    unicode[3] = '0';
                    unicode[4] = kHex[c >> 4];
                    unicode[5] = kHex[c & 15];
                    unicode[6] = '\0';
                    escape = unicode;
                }
            }
            out_.append(text, run, i - run);
            out_ += escape;
            run = i + 1;
        }
        out_.append(text, run, text.size() - run);
        out_.push_back('"');
    }

    Output& out_;
    const JSONEncoder::OutputFormatting& format_;
};

}  // namespace

Data JSONEncoder::encodeValue(const EncodableRef& value) const {
    auto state = std::make_shared<EncodeState>(*this);
    Node* root = state->nodes.make();
    encodeGenericInto(*state, *root, value, nullptr, nullptr, -1);
    // Still unset means the value opened no keyed or unkeyed container and stored nothing through
    // a single value container. A lone number or string is accepted, so the value 5 gives the text
    // 5.
    if (root->kind == Node::Kind::unset) {
        throwInvalid(value.typeName(), {},
                     "Top-level " + value.typeName() + " did not encode any values.");
    }
    // A guess of 16 bytes per node, replaced nodes included; three nodes reserve 48 bytes.
    Output out(state->nodes.size() * 16);
    Writer(out, outputFormatting).write(*root, 0);
    return Data(out.take());
}

}  // namespace platform
