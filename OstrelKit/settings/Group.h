#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>

#include "platform/coding/Coding.h"
#include "platform/core/Date.h"

namespace ostrel {

// A group of users of the social feature, with its card. Equal and hashed over all fields;
// the id sets compare as sets.
struct Group {
    static constexpr const char* kCodingTypeName = "Group";
    static constexpr const char* kIdKey = "id";
    static constexpr const char* kInvitationCodeKey = "invitationCode";
    static constexpr const char* kDateCreatedKey = "dateCreated";
    static constexpr const char* kAdminUserIdsKey = "adminUserIds";
    static constexpr const char* kMemberUserIdsKey = "memberUserIds";
    static constexpr const char* kDescriptionKey = "description";

    struct Description {
        static constexpr const char* kCodingTypeName = "Description";
        static constexpr const char* kImageReferenceKey = "imageReference";
        static constexpr const char* kNameKey = "name";
        static constexpr const char* kDescriptionKey = "description";
        static constexpr const char* kLocationKey = "location";

        std::string imageReference;
        std::string name;
        std::string description;
        std::string location;

        bool operator==(const Description&) const = default;

        void encode(platform::Encoder& encoder) const;
        static Description decode(platform::Decoder& decoder);
    };

    std::string id;
    std::string invitationCode;
    platform::Date dateCreated;
    // Kept as given here; decoding keeps only the administrators who are also members.
    std::set<std::string> adminUserIds;
    std::set<std::string> memberUserIds;
    Description description;

    bool operator==(const Group&) const = default;

    // The six fields in order; the sets as lists, the date by the encoder's strategy.
    void encode(platform::Encoder& encoder) const;
    // Every key required. Administrators who are not members are dropped without an error.
    static Group decode(platform::Decoder& decoder);
};

}  // namespace ostrel

template <>
struct std::hash<ostrel::Group::Description> {
    std::size_t operator()(const ostrel::Group::Description& description) const noexcept;
};
template <>
struct std::hash<ostrel::Group> {
    std::size_t operator()(const ostrel::Group& group) const noexcept;
};
