/*
 * Lets a value encode itself into a tree of shared nodes, then turns the finished tree into a
 * PropertyListValue and has PropertyListSerialization write the bytes. encodeValue starts with
 * box, which makes dates and data scalars and gives other values a PlistEncoder over a fresh node.
 * Containers write scalars into their node or attach child nodes to it, calling box again for
 * nested values. Encoders and containers refer to the UserInfo of the PropertyListEncoder, which
 * has to outlive them, and what they write after toValue has run does not reach the output.
 */
#include "platform/coding/PropertyListEncoder.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/coding/CodingErrors.h"

namespace platform {

namespace {

// Written for nil; it has to stay equal to the text the decoder takes as nil, or optional values
// would come back as strings.
constexpr const char* kNullText = "$null";

// The value being built. Containers handed out earlier keep writing into their node, so
// nodes are shared and turned into a PropertyListValue only at the end.
struct Node {
    // Says which of the members below counts. The kind empty means nothing was encoded yet, which
    // encodeValue tells apart from a dictionary without entries.
    enum class Kind { empty, scalar, array, dictionary };
    Kind kind = Kind::empty;
    PropertyListValue scalar;
    std::vector<std::shared_ptr<Node>> elements;
    std::map<std::string, std::shared_ptr<Node>> entries;
};
using NodePtr = std::shared_ptr<Node>;

NodePtr scalarNode(PropertyListValue value) {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::scalar;
    node->scalar = std::move(value);
    return node;
}

// Makes the node a container of the kind, keeping what it holds if it already is one.
void becomeContainer(Node& node, Node::Kind kind) {
    // Asking twice for the same kind gives two containers that add to one node. Asking for another
    // kind drops what was encoded before.
    if (node.kind == kind) return;
    node = Node();
    node.kind = kind;
}

PropertyListValue toValue(const Node& node) {
    switch (node.kind) {
        case Node::Kind::scalar:
            return node.scalar;
        case Node::Kind::array: {
            PropertyListArray array;
            array.reserve(node.elements.size());
            for (const auto& element : node.elements) array.push_back(toValue(*element));
            return array;
        }
        case Node::Kind::empty:  // a value that encoded nothing stands as an empty dictionary
        case Node::Kind::dictionary: {
            PropertyListDictionary dict;
            for (const auto& [key, element] : node.entries) dict.emplace(key, toValue(*element));
            return dict;
        }
    }
    return PropertyListDictionary{};
}

CodingPath appended(CodingPath path, const CodingKey& key) {
    path.push_back(key);
    return path;
}

template <class T>
PropertyListValue primitiveValue(T value, const CodingPath& path) {
    if constexpr (std::is_same_v<T, bool>) {
        return value;
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<double>(value);
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        // A property-list integer here is signed 64 bits; larger values are refused
        // rather than wrapped.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            // 9223372036854775807 is the last value stored; 9223372036854775808 ends here, where a
            // cast would have made it negative.
            throw EncodingError::invalidValue(std::to_string(value),
                                              {path,
                                               "Unsigned value " + std::to_string(value) +
                                                   " does not fit in a property-list integer.",
                                               nullptr});
        }
        return static_cast<std::int64_t>(value);
    } else {
        return static_cast<std::int64_t>(value);
    }
}

class PlistEncoder;

NodePtr box(const EncodableRef& value, const CodingPath& path, const UserInfo& userInfo);

// Writes into a dictionary node shared with the parent. An entry is attached under its key right
// away, so nested containers can be filled later, in any order.
class PlistKeyedContainer final : public KeyedEncodingContainer {
  public:
    PlistKeyedContainer(NodePtr node, CodingPath path, const UserInfo& userInfo)
        : node_(std::move(node)), path_(std::move(path)), userInfo_(userInfo) {}

    CodingPath codingPath() const override { return path_; }

    // A nil is stored as an entry, so the key is present and the decoder's contains() is true for
    // it.
    void encodeNil(const CodingKey& key) override { set(key, scalarNode(kNullText)); }
#define X(T)                                                               \
    void encodePrimitive(T value, const CodingKey& key) override {         \
        set(key, scalarNode(primitiveValue(value, appended(path_, key)))); \
    }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void encodePrimitive(std::string_view value, const CodingKey& key) override {
        set(key, scalarNode(std::string(value)));
    }
    void encodeGeneric(const EncodableRef& value, const CodingKey& key) override {
        set(key, box(value, appended(path_, key), userInfo_));
    }

    std::shared_ptr<KeyedEncodingContainer> nestedContainer(const CodingKey& key) override {
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::dictionary;
        set(key, node);
        // The child node is in the parent's entries already and the container gets the same
        // pointer, so what it writes needs no step to hand it back.
        return std::make_shared<PlistKeyedContainer>(node, appended(path_, key), userInfo_);
    }
    std::shared_ptr<UnkeyedEncodingContainer> nestedUnkeyedContainer(const CodingKey& key) override;
    std::shared_ptr<Encoder> superEncoder() override { return superEncoder(CodingKey::superKey()); }
    std::shared_ptr<Encoder> superEncoder(const CodingKey& key) override;

  private:
    void set(const CodingKey& key, NodePtr value) {
        // A key set again keeps the later node; the earlier one is dropped.
        node_->entries[key.stringValue] = std::move(value);
    }

    NodePtr node_;
    CodingPath path_;
    const UserInfo& userInfo_;
};

// Appends to an array node. The index in an element's coding path is the element count before the
// append.
class PlistUnkeyedContainer final : public UnkeyedEncodingContainer {
  public:
    PlistUnkeyedContainer(NodePtr node, CodingPath path, const UserInfo& userInfo)
        : node_(std::move(node)), path_(std::move(path)), userInfo_(userInfo) {}

    CodingPath codingPath() const override { return path_; }
    int count() const override { return static_cast<int>(node_->elements.size()); }

    void encodeNil() override { node_->elements.push_back(scalarNode(kNullText)); }
#define X(T)                                                                      \
    void encodePrimitive(T value) override {                                      \
        node_->elements.push_back(scalarNode(primitiveValue(value, nextPath()))); \
    }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void encodePrimitive(std::string_view value) override {
        node_->elements.push_back(scalarNode(std::string(value)));
    }
    void encodeGeneric(const EncodableRef& value) override {
        // Boxed before the append, so a value that throws while encoding leaves no element behind.
        NodePtr element = box(value, nextPath(), userInfo_);
        node_->elements.push_back(std::move(element));
    }

    std::shared_ptr<KeyedEncodingContainer> nestedContainer() override {
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::dictionary;
        // Taken before push_back, which raises count(): the first nested container has to get
        // index 0, not 1.
        CodingPath path = nextPath();
        node_->elements.push_back(node);
        return std::make_shared<PlistKeyedContainer>(node, std::move(path), userInfo_);
    }
    std::shared_ptr<UnkeyedEncodingContainer> nestedUnkeyedContainer() override {
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::array;
        CodingPath path = nextPath();
        node_->elements.push_back(node);
        return std::make_shared<PlistUnkeyedContainer>(node, std::move(path), userInfo_);
    }
    std::shared_ptr<Encoder> superEncoder() override;

  private:
    CodingPath nextPath() const { return appended(path_, CodingKey::index(count())); }

    NodePtr node_;
    CodingPath path_;
    const UserInfo& userInfo_;
};

// Writes the one value of its node; a second encode call replaces the first. The assignments go
// into *node_ rather than to node_, since the parent holds the same node and would not see a new
// pointer.
class PlistSingleValueContainer final : public SingleValueEncodingContainer {
  public:
    PlistSingleValueContainer(NodePtr node, CodingPath path, const UserInfo& userInfo)
        : node_(std::move(node)), path_(std::move(path)), userInfo_(userInfo) {}

    CodingPath codingPath() const override { return path_; }

    void encodeNil() override { *node_ = *scalarNode(kNullText); }
#define X(T) \
    void encodePrimitive(T value) override { *node_ = *scalarNode(primitiveValue(value, path_)); }
    OSTREL_CODING_PRIMITIVES(X)
#undef X
    void encodePrimitive(std::string_view value) override {
        *node_ = *scalarNode(std::string(value));
    }
    void encodeGeneric(const EncodableRef& value) override {
        // Encodes into a node of its own and moves the result over. If the value encoded nothing,
        // the kind empty moves along, and at the top level encodeValue then throws.
        NodePtr boxed = box(value, path_, userInfo_);
        *node_ = std::move(*boxed);
    }

  private:
    NodePtr node_;
    CodingPath path_;
    const UserInfo& userInfo_;
};

// container() and unkeyedContainer() fix the node's kind at once, so a type that asks for one and
// writes nothing gives an empty collection. singleValueContainer() leaves the node as it is until
// something is encoded.
class PlistEncoder final : public Encoder {
  public:
    PlistEncoder(NodePtr node, CodingPath path, const UserInfo& userInfo)
        : node_(std::move(node)), path_(std::move(path)), userInfo_(userInfo) {}

    CodingPath codingPath() const override { return path_; }
    const UserInfo& userInfo() const override { return userInfo_; }
    std::shared_ptr<KeyedEncodingContainer> container() override {
        becomeContainer(*node_, Node::Kind::dictionary);
        return std::make_shared<PlistKeyedContainer>(node_, path_, userInfo_);
    }
    std::shared_ptr<UnkeyedEncodingContainer> unkeyedContainer() override {
        becomeContainer(*node_, Node::Kind::array);
        return std::make_shared<PlistUnkeyedContainer>(node_, path_, userInfo_);
    }
    std::shared_ptr<SingleValueEncodingContainer> singleValueContainer() override {
        return std::make_shared<PlistSingleValueContainer>(node_, path_, userInfo_);
    }

  private:
    NodePtr node_;
    CodingPath path_;
    const UserInfo& userInfo_;
};

// Defined here because it needs the complete PlistUnkeyedContainer.
std::shared_ptr<UnkeyedEncodingContainer> PlistKeyedContainer::nestedUnkeyedContainer(
    const CodingKey& key) {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::array;
    set(key, node);
    return std::make_shared<PlistUnkeyedContainer>(node, appended(path_, key), userInfo_);
}

std::shared_ptr<Encoder> PlistKeyedContainer::superEncoder(const CodingKey& key) {
    // Left with the kind empty: the superclass picks its container through the encoder, and one
    // that writes nothing ends as an empty dictionary.
    auto node = std::make_shared<Node>();
    set(key, node);
    return std::make_shared<PlistEncoder>(node, appended(path_, key), userInfo_);
}

std::shared_ptr<Encoder> PlistUnkeyedContainer::superEncoder() {
    auto node = std::make_shared<Node>();
    CodingPath path = nextPath();
    node_->elements.push_back(node);
    return std::make_shared<PlistEncoder>(node, std::move(path), userInfo_);
}

// Dates and data are plist kinds of their own; everything else codes itself.
NodePtr box(const EncodableRef& value, const CodingPath& path, const UserInfo& userInfo) {
    if (const Date* date = value.as<Date>()) return scalarNode(*date);
    if (const Data* data = value.as<Data>()) return scalarNode(*data);
    auto node = std::make_shared<Node>();
    // The encoder can be a local, because the containers it makes share the node and copy the
    // path.
    PlistEncoder encoder(node, path, userInfo);
    value.encodeTo(encoder);
    return node;
}

}  // namespace

Data PropertyListEncoder::encodeValue(const EncodableRef& value) const {
    const NodePtr node = box(value, {}, userInfo);
    // Has to be checked before toValue, which turns an empty node into a dictionary. A struct that
    // asked for a keyed container but wrote no fields has the kind dictionary and passes.
    if (node->kind == Node::Kind::empty) {
        throw EncodingError::invalidValue(
            value.typeName(),
            {{}, "Top-level " + value.typeName() + " did not encode any values.", nullptr});
    }
    return PropertyListSerialization::data(toValue(*node), outputFormat);
}

}  // namespace platform
