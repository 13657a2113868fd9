/*
 * Converts a group and its card to and from keyed containers and hashes both over the fields their
 * equality compares. Encoding a Group hands the nested description to the container, and the id
 * sets travel as lists. Decoding turns the lists back into sets and then narrows the
 * administrators to members, so a group holding an administrator who is not a member does not come
 * back equal. The hashes fold fields in a fixed order through hashCombine, each set first reduced
 * to one value.
 */
#include "OstrelKit/settings/Group.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "OstrelKit/settings/HashCombine.h"

namespace ostrel {

namespace {

// Takes the set's ascending order, so equal sets are written as identical lists.
std::vector<std::string> asList(const std::set<std::string>& ids) {
    return {ids.begin(), ids.end()};
}

// Duplicates collapse and the list's order is lost, so a hand-ordered or repeated list still
// decodes.
std::set<std::string> asSet(const std::vector<std::string>& ids) {
    return {ids.begin(), ids.end()};
}

// Sets iterate in order, so equal sets hash alike however they were filled.
std::size_t hashOf(const std::set<std::string>& ids) {
    // Starting from the size makes an empty set hash to 0.
    std::size_t seed = ids.size();
    for (const auto& id : ids) hashCombine(seed, std::hash<std::string>()(id));
    return seed;
}

}  // namespace

void Group::Description::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container->encode(imageReference, kImageReferenceKey);
    container->encode(name, kNameKey);
    // Inside Description this names its own key constant, which hides Group's; both spell
    // "description", so the text sits one level below the group's entry of that name.
    container->encode(description, kDescriptionKey);
    container->encode(location, kLocationKey);
}

Group::Description Group::Description::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    Description result;
    result.imageReference = container->decode<std::string>(kImageReferenceKey);
    result.name = container->decode<std::string>(kNameKey);
    result.description = container->decode<std::string>(kDescriptionKey);
    result.location = container->decode<std::string>(kLocationKey);
    return result;
}

void Group::encode(platform::Encoder& encoder) const {
    auto container = encoder.container();
    container->encode(id, kIdKey);
    container->encode(invitationCode, kInvitationCodeKey);
    container->encode(dateCreated, kDateCreatedKey);
    container->encode(asList(adminUserIds), kAdminUserIdsKey);
    container->encode(asList(memberUserIds), kMemberUserIdsKey);
    container->encode(description, kDescriptionKey);
}

Group Group::decode(platform::Decoder& decoder) {
    auto container = decoder.container();
    Group result;
    result.id = container->decode<std::string>(kIdKey);
    result.invitationCode = container->decode<std::string>(kInvitationCodeKey);
    result.dateCreated = container->decode<platform::Date>(kDateCreatedKey);
    result.description = container->decode<Description>(kDescriptionKey);
    // Members must be filled before the intersection below, which reads them from the result.
    result.memberUserIds = asSet(container->decode<std::vector<std::string>>(kMemberUserIdsKey));
    const auto admins = asSet(container->decode<std::vector<std::string>>(kAdminUserIdsKey));
    // Both inputs are sets with the same ordering, as set_intersection requires. Administrators
    // {a, b} with members {b, c} leave {b}; an empty member list leaves no administrators. Matches
    // arrive in ascending order, so the end is the right insertion hint.
    std::set_intersection(admins.begin(), admins.end(), result.memberUserIds.begin(),
                          result.memberUserIds.end(),
                          std::inserter(result.adminUserIds, result.adminUserIds.end()));
    return result;
}

}  // namespace ostrel

std::size_t std::hash<ostrel::Group::Description>::operator()(
    const ostrel::Group::Description& d) const noexcept {
    std::size_t seed = std::hash<std::string>()(d.imageReference);
    ostrel::hashCombine(seed, std::hash<std::string>()(d.name));
    ostrel::hashCombine(seed, std::hash<std::string>()(d.description));
    ostrel::hashCombine(seed, std::hash<std::string>()(d.location));
    return seed;
}

std::size_t std::hash<ostrel::Group>::operator()(const ostrel::Group& group) const noexcept {
    std::size_t seed = std::hash<std::string>()(group.id);
    ostrel::hashCombine(seed, std::hash<std::string>()(group.invitationCode));
    ostrel::hashCombine(seed,
                        std::hash<double>()(group.dateCreated.timeIntervalSinceReferenceDate()));
    // Administrators and members are folded separately and in this order, so swapping the two sets
    // feeds the seed differently.
    ostrel::hashCombine(seed, ostrel::hashOf(group.adminUserIds));
    ostrel::hashCombine(seed, ostrel::hashOf(group.memberUserIds));
    ostrel::hashCombine(seed, std::hash<ostrel::Group::Description>()(group.description));
    return seed;
}
