#pragma once

// A keyed-archive writer of the tests' own: it lays out "$objects" the way the platform's
// archiver does and writes the bytes with libplist, so archives under test never pass
// through the writer whose reader is being tested.

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Data.h"

namespace platform::archive_testing {

class TestArchive {
  public:
    using Ref = std::uint64_t;
    static constexpr Ref kNull = 0;

    TestArchive() : objects_(plist_new_array()) {
        plist_array_append_item(objects_, plist_new_string("$null"));
    }
    ~TestArchive() { plist_free(objects_); }
    TestArchive(const TestArchive&) = delete;
    TestArchive& operator=(const TestArchive&) = delete;

    // Any plist node, taken over; its index in "$objects".
    Ref add(plist_t object) {
        plist_array_append_item(objects_, object);
        return plist_array_get_size(objects_) - 1;
    }
    // A node for a field: a reference to an object.
    static plist_t uid(Ref ref) { return plist_new_uid(ref); }

    Ref string(const std::string& text) { return add(plist_new_string(text.c_str())); }
    Ref integer(std::int64_t n) { return add(plist_new_uint(static_cast<std::uint64_t>(n))); }
    Ref real(double x) { return add(plist_new_real(x)); }

    // An object of the class: its fields (taken over) and "$class".
    Ref object(const std::string& className,
               const std::vector<std::pair<std::string, plist_t>>& fields) {
        plist_t dict = plist_new_dict();
        for (const auto& [key, value] : fields) plist_dict_set_item(dict, key.c_str(), value);
        plist_dict_set_item(dict, "$class", uid(classRecord(className)));
        return add(dict);
    }
    Ref date(double secondsSinceReferenceDate) {
        return object("NSDate", {{"NS.time", plist_new_real(secondsSinceReferenceDate)}});
    }
    Ref array(const std::vector<Ref>& elements, const std::string& className = "NSArray") {
        return object(className, {{"NS.objects", refs(elements)}});
    }
    Ref dictionary(const std::vector<std::pair<Ref, Ref>>& entries,
                   const std::string& className = "NSDictionary") {
        std::vector<Ref> keys;
        std::vector<Ref> values;
        for (const auto& [key, value] : entries) {
            keys.push_back(key);
            values.push_back(value);
        }
        return object(className, {{"NS.keys", refs(keys)}, {"NS.objects", refs(values)}});
    }
    Ref nsNull() { return object("NSNull", {}); }

    static plist_t refs(const std::vector<Ref>& elements) {
        plist_t list = plist_new_array();
        for (Ref ref : elements) plist_array_append_item(list, uid(ref));
        return list;
    }

    // The archive with the object as "root".
    Data finish(Ref root) const { return finishWithTop(uid(root)); }
    // The archive with any node as "root" (taken over).
    Data finishWithTop(plist_t rootNode) const {
        plist_t archive = plist_new_dict();
        plist_dict_set_item(archive, "$archiver", plist_new_string("NSKeyedArchiver"));
        plist_dict_set_item(archive, "$version", plist_new_uint(100000));
        plist_t top = plist_new_dict();
        plist_dict_set_item(top, "root", rootNode);
        plist_dict_set_item(archive, "$top", top);
        plist_dict_set_item(archive, "$objects", plist_copy(objects_));
        char* bytes = nullptr;
        std::uint32_t length = 0;
        plist_to_bin(archive, &bytes, &length);
        Data data(reinterpret_cast<const std::uint8_t*>(bytes), length);
        plist_to_bin_free(bytes);
        plist_free(archive);
        return data;
    }

  private:
    Ref classRecord(const std::string& className) {
        if (auto it = classes_.find(className); it != classes_.end()) return it->second;
        plist_t record = plist_new_dict();
        plist_dict_set_item(record, "$classname", plist_new_string(className.c_str()));
        plist_t classes = plist_new_array();
        plist_array_append_item(classes, plist_new_string(className.c_str()));
        plist_array_append_item(classes, plist_new_string("NSObject"));
        plist_dict_set_item(record, "$classes", classes);
        const Ref ref = add(record);
        classes_.emplace(className, ref);
        return ref;
    }

    plist_t objects_;
    std::map<std::string, Ref> classes_;
};

}  // namespace platform::archive_testing
