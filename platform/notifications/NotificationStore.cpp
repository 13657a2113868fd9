/*
 * Keeps notification state in SQLite, with categories and requests held as JSON text, one row per
 * object. The constructor opens the database and records in problem_ any reason it cannot be used;
 * the methods that read or write the database check problem_ first and hand it back as their
 * error. Writes encode the object and run inside inTransaction. List reads go through readRows,
 * which decodes row by row and reports a bad row instead of stopping. The static row methods wrap
 * the same JSON helpers, without the database.
 */
#include "platform/notifications/NotificationStore.h"

#include <sqlite3.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/Sqlite.h"
#include "platform/i18n/TimeZone.h"

namespace platform {

namespace {

using nlohmann::json;
using sqlite::inTransaction;
using sqlite::run;
using sqlite::Statement;

// IF NOT EXISTS leaves a table that is already there as it is, whatever its columns, hence the
// separate layout probes below. A position declared INTEGER PRIMARY KEY is SQLite's own row
// number, so an insert may leave it out. The identifier column serves uniqueness and conflict
// handling; decoding takes the identifier from body, so both must be written from the same object.
constexpr const char* kCreateSql[] = {
    "CREATE TABLE IF NOT EXISTS state (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS categories (position INTEGER PRIMARY KEY, "
    "identifier TEXT NOT NULL UNIQUE, body TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS requests (position INTEGER PRIMARY KEY, "
    "identifier TEXT NOT NULL UNIQUE, body TEXT NOT NULL)",
};
// One probe per table: a table of ours with other columns fails to prepare.
constexpr const char* kLayoutSql[] = {
    "SELECT key, value FROM state LIMIT 0",
    "SELECT position, identifier, body FROM categories LIMIT 0",
    "SELECT position, identifier, body FROM requests LIMIT 0",
};
// typeof is read along with the value because SQLite lets an INTEGER column hold text that does
// not look like a number; the declared type alone proves nothing about a stored value.
constexpr const char* kSelectStateSql = "SELECT value, typeof(value) FROM state WHERE key = ?1";
// The key is the primary key, so a second write of the same key updates its row instead of
// failing.
constexpr const char* kUpsertStateSql =
    "INSERT INTO state (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
// position is selected so that readRows can name a bad row in its message, and body has to stay
// the second column, which readRows reads as text(1). Without ORDER BY, SQL promises no row order.
constexpr const char* kSelectCategoriesSql =
    "SELECT position, body FROM categories ORDER BY position";
constexpr const char* kDeleteCategoriesSql = "DELETE FROM categories";
constexpr const char* kInsertCategorySql =
    "INSERT INTO categories (position, identifier, body) VALUES (?1, ?2, ?3)";
constexpr const char* kSelectRequestsSql = "SELECT position, body FROM requests ORDER BY position";
// No position is given, so SQLite assigns one more than the largest in the table, or 1 when it is
// empty. A conflict changes body alone: with A at 1 and B at 2, adding A again leaves it at 1,
// ahead of B.
constexpr const char* kUpsertRequestSql =
    "INSERT INTO requests (identifier, body) VALUES (?1, ?2) "
    "ON CONFLICT (identifier) DO UPDATE SET body = excluded.body";
constexpr const char* kDeleteRequestsSql = "DELETE FROM requests";

// --- rows as JSON --------------------------------------------------------------------

// Reads one field of a row; anything of the wrong type is a decoding failure.
template <class T>
T field(const json& object, const char* name) {
    // The object test comes first so that a row holding, say, a bare number or a list is reported
    // as a missing field.
    if (!object.is_object() || !object.contains(name)) {
        throw std::runtime_error(std::string("missing field \"") + name + "\"");
    }
    const json& value = object.at(name);
    if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string())
            throw std::runtime_error(std::string("\"") + name + "\" is not text");
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean())
            throw std::runtime_error(std::string("\"") + name + "\" is not a flag");
    } else {
        // A fraction is refused even when whole: 1.0 is parsed as floating point, not as an
        // integer. What passes is then compared with the range of T, so -1 fails for std::uint64_t
        // and 3000000000 fails for a 32-bit int.
        if (!value.is_number_integer() && !value.is_number_unsigned()) {
            throw std::runtime_error(std::string("\"") + name + "\" is not an integer");
        }
        // A number that does not fit is an error, not a wrapped value.
        const bool fits = value.is_number_unsigned() ? std::in_range<T>(value.get<std::uint64_t>())
                                                     : std::in_range<T>(value.get<std::int64_t>());
        if (!fits) throw std::runtime_error(std::string("\"") + name + "\" is out of range");
    }
    return value.get<T>();
}

json encodeCategory(const UNNotificationCategory& category) {
    // Starts as an explicit array because a default json value is null: a category without actions
    // must be stored as [], or decodeCategory would refuse its row.
    json actions = json::array();
    for (const auto& action : category.actions) {
        actions.push_back({{"identifier", action.identifier},
                           {"title", action.title},
                           {"options", action.options}});
    }
    return {{"identifier", category.identifier},
            {"actions", actions},
            {"intentIdentifiers", category.intentIdentifiers},
            {"options", category.options}};
}

// Throws on the first field that is absent or of the wrong type, so a caller gets a whole category
// or none. Fields with unknown names are ignored.
UNNotificationCategory decodeCategory(const json& object) {
    UNNotificationCategory category;
    category.identifier = field<std::string>(object, "identifier");
    category.options = field<std::uint64_t>(object, "options");
    // at throws when "actions" is absent, so that list is required even when empty.
    const json& actions = object.at("actions");
    // A row without intent identifiers counts as having an empty list. The conditional yields a
    // temporary in both cases, and binding it to a const reference keeps it alive to the end of
    // the function.
    const json& intents =
        object.contains("intentIdentifiers") ? object.at("intentIdentifiers") : json::array();
    if (!actions.is_array() || !intents.is_array()) throw std::runtime_error("lists expected");
    for (const json& action : actions) {
        category.actions.push_back({field<std::string>(action, "identifier"),
                                    field<std::string>(action, "title"),
                                    field<std::uint64_t>(action, "options")});
    }
    for (const json& intent : intents) {
        if (!intent.is_string()) throw std::runtime_error("an intent identifier is not text");
        category.intentIdentifiers.push_back(intent.get<std::string>());
    }
    return category;
}

// The fields of date components, in one table so coding both ways stays in step.
const std::vector<std::pair<const char*, std::optional<int> DateComponents::*>>& componentFields() {
    // Never destroyed: the centre's queue may still code requests while the process exits.
    static const auto& fields =
        *new std::vector<std::pair<const char*, std::optional<int> DateComponents::*>>{
            {"era", &DateComponents::era},
            {"year", &DateComponents::year},
            {"month", &DateComponents::month},
            {"day", &DateComponents::day},
            {"hour", &DateComponents::hour},
            {"minute", &DateComponents::minute},
            {"second", &DateComponents::second},
            {"nanosecond", &DateComponents::nanosecond},
            {"weekday", &DateComponents::weekday},
            {"weekdayOrdinal", &DateComponents::weekdayOrdinal},
            {"quarter", &DateComponents::quarter},
            {"weekOfMonth", &DateComponents::weekOfMonth},
            {"weekOfYear", &DateComponents::weekOfYear},
            {"yearForWeekOfYear", &DateComponents::yearForWeekOfYear},
        };
    return fields;
}

// The request must have a trigger, since the pointer is followed without a test;
// UNUserNotificationCenter::add turns away a request without one before it gets here.
json encodeRequest(const UNNotificationRequest& request) {
    json components = json::object();
    const DateComponents& source = request.trigger->dateComponents();
    if (source.timeZone) components["timeZone"] = source.timeZone->identifier();
    for (const auto& [name, member] : componentFields()) {
        // An absent component is left out rather than written as 0, because the two mean different
        // things to the trigger. Hour 9 with minute 0 becomes {"hour":9,"minute":0}, while hour 9
        // alone becomes {"hour":9} and leaves the minute unconstrained.
        if (source.*member) components[name] = *(source.*member);
    }
    return {{"identifier", request.identifier},
            {"title", request.content.title},
            {"body", request.content.body},
            {"categoryIdentifier", request.content.categoryIdentifier},
            {"trigger", {{"dateComponents", components}, {"repeats", request.trigger->repeats()}}}};
}

// Reads back what encodeRequest writes and throws on the first thing that does not fit. The
// trigger is built last, from complete components, because it is handed out as a const object.
UNNotificationRequest decodeRequest(const json& object) {
    UNNotificationRequest request;
    request.identifier = field<std::string>(object, "identifier");
    request.content.title = field<std::string>(object, "title");
    request.content.body = field<std::string>(object, "body");
    request.content.categoryIdentifier = field<std::string>(object, "categoryIdentifier");
    if (!object.contains("trigger")) throw std::runtime_error("missing field \"trigger\"");
    const json& trigger = object.at("trigger");
    // This call also proves that trigger is an object, which the lookups after it rely on.
    const bool repeats = field<bool>(trigger, "repeats");
    if (!trigger.contains("dateComponents") || !trigger.at("dateComponents").is_object()) {
        throw std::runtime_error("missing field \"dateComponents\"");
    }
    const json& stored = trigger.at("dateComponents");
    DateComponents components;
    if (stored.contains("timeZone")) {
        const auto name = field<std::string>(stored, "timeZone");
        // The zone is stored by name and must be known when the row is read. An unknown name fails
        // the whole request, since dropping the zone would make it fire at a different moment.
        components.timeZone = TimeZone::named(name);
        if (!components.timeZone) throw std::runtime_error("unknown time zone \"" + name + "\"");
    }
    for (const auto& [name, member] : componentFields()) {
        // Absent names leave the optional empty. A name that is present must hold an integer that
        // fits int; a stored null is an error, not another way to say absent.
        if (stored.contains(name)) components.*member = field<int>(stored, name);
    }
    request.trigger = UNCalendarNotificationTrigger::trigger(components, repeats);
    return request;
}

// Runs a query whose columns are position and body, and decodes each body in row order. The try
// block sits inside the loop, so one bad row costs just itself: with rows 0, 1 and 2 where 1 is
// malformed, the result holds 0 and 2, and errors gains one message naming row 1. A null errors
// drops the messages but still skips the bad row.
template <class T>
std::vector<T> readRows(sqlite3* db, const char* sql, const std::filesystem::path& path,
                        const char* what, const std::function<T(const json&)>& decode,
                        std::vector<std::string>* errors) {
    std::vector<T> result;
    Statement select(db, sql);
    while (select.step()) {
        try {
            result.push_back(decode(json::parse(select.text(1))));
        } catch (const std::exception& error) {
            if (errors) {
                errors->push_back(std::string(what) + " " + std::to_string(select.integer(0)) +
                                  " of " + path.string() + " cannot be read: " + error.what());
            }
        }
    }
    // step returns false both at the end and on a failure, and done tells them apart. After a
    // failure the rows decoded so far are still returned, so a caller that needs the full list
    // must look at errors too.
    if (!select.done() && errors) {
        errors->push_back("cannot read " + path.string() + ": " + select.errorText());
    }
    return result;
}

}  // namespace

NotificationStore::NotificationStore(std::filesystem::path path) : path_(std::move(path)) {
    open();
}

// sqlite3_close does nothing for a null handle, so this also holds when opening left db_ null.
// Copying is deleted, which keeps two stores from closing one handle.
NotificationStore::~NotificationStore() { sqlite3_close(db_); }

void NotificationStore::open() {
    // A store that cannot be written is still read; its writes then fail with their reason.
    bool readOnly = false;
    // The result stays in problem_ for the life of the store: opening is tried once, from the
    // constructor, and not again by later calls.
    problem_ = sqlite::openStore(path_, &db_, "notification", kLayoutSql, kCreateSql, &readOnly);
}

// An empty result has two meanings: *error is written on a failure and left untouched when the key
// is unset. Callers must therefore pass a string that starts empty to tell the two apart.
std::optional<std::int64_t> NotificationStore::integer(const std::string& key,
                                                       std::string* error) const {
    if (problem_) {
        if (error) *error = *problem_;
        return std::nullopt;
    }
    Statement select(db_, kSelectStateSql);
    select.bind(1, key);
    if (select.step()) {
        if (select.text(1) != "integer") {
            if (error)
                *error = "the value \"" + key + "\" of " + path_.string() + " is not an integer";
            return std::nullopt;
        }
        return select.integer(0);
    }
    // No row came back. If the statement is done, the key is simply unset and no error is given.
    if (!select.done() && error)
        *error = "cannot read " + path_.string() + ": " + select.errorText();
    return std::nullopt;
}

bool NotificationStore::setInteger(const std::string& key, std::int64_t value, std::string* error) {
    if (problem_) {
        if (error) *error = *problem_;
        return false;
    }
    return inTransaction(db_, path_, error, [&](std::string* reason) {
        Statement upsert(db_, kUpsertStateSql);
        upsert.bind(1, key);
        upsert.bind(2, value);
        return run(upsert, reason);
    });
}

// The row methods give the exact text kept in the body column, so a row can be coded both ways
// without opening a database.
std::string NotificationStore::encodeCategoryRow(const UNNotificationCategory& category) {
    return encodeCategory(category).dump();
}

UNNotificationCategory NotificationStore::decodeCategoryRow(const std::string& text) {
    return decodeCategory(json::parse(text));
}

std::string NotificationStore::encodeRequestRow(const UNNotificationRequest& request) {
    return encodeRequest(request).dump();
}

UNNotificationRequest NotificationStore::decodeRequestRow(const std::string& text) {
    return decodeRequest(json::parse(text));
}

std::vector<UNNotificationCategory> NotificationStore::categories(
    std::vector<std::string>* errors) const {
    if (problem_) {
        if (errors) errors->push_back(*problem_);
        return {};
    }
    // The row type is spelled out because it cannot be deduced from a plain function passed where
    // a std::function is expected.
    return readRows<UNNotificationCategory>(db_, kSelectCategoriesSql, path_, "category",
                                            decodeCategory, errors);
}

// Replaces the whole list; an empty vector leaves the table empty. Identifiers must be distinct,
// since the column is UNIQUE and a repeated one makes its insert fail, and the replacement with
// it.
bool NotificationStore::replaceCategories(const std::vector<UNNotificationCategory>& categories,
                                          std::string* error) {
    if (problem_) {
        if (error) *error = *problem_;
        return false;
    }
    // The delete and the inserts share one transaction because a failure between them would
    // otherwise leave the old list gone and the new one incomplete.
    return inTransaction(db_, path_, error, [&](std::string* reason) {
        Statement clear(db_, kDeleteCategoriesSql);
        if (!run(clear, reason)) return false;
        std::int64_t position = 0;
        for (const auto& category : categories) {
            Statement insert(db_, kInsertCategorySql);
            // Positions are given explicitly from 0, so the declared order [A, B] is stored as 0
            // and 1 and comes back that way. They cannot clash with old rows, which were deleted
            // above.
            insert.bind(1, position++);
            insert.bind(2, category.identifier);
            insert.bind(3, encodeCategoryRow(category));
            if (!run(insert, reason)) return false;
        }
        return true;
    });
}

std::vector<UNNotificationRequest> NotificationStore::pendingRequests(
    std::vector<std::string>* errors) const {
    if (problem_) {
        if (errors) errors->push_back(*problem_);
        return {};
    }
    return readRows<UNNotificationRequest>(db_, kSelectRequestsSql, path_, "request", decodeRequest,
                                           errors);
}

// Adds the request, or replaces the body of the one with the same identifier. The identifier bound
// here and the one inside the body come from the same request, so they agree.
bool NotificationStore::addRequest(const UNNotificationRequest& request, std::string* error) {
    if (problem_) {
        if (error) *error = *problem_;
        return false;
    }
    return inTransaction(db_, path_, error, [&](std::string* reason) {
        Statement upsert(db_, kUpsertRequestSql);
        upsert.bind(1, request.identifier);
        upsert.bind(2, encodeRequestRow(request));
        return run(upsert, reason);
    });
}

// Empties the requests table and leaves the categories and the state values alone. The next
// request added gets position 1 again.
bool NotificationStore::removeAllRequests(std::string* error) {
    if (problem_) {
        if (error) *error = *problem_;
        return false;
    }
    return inTransaction(db_, path_, error, [&](std::string* reason) {
        Statement clear(db_, kDeleteRequestsSql);
        return run(clear, reason);
    });
}

}  // namespace platform
