#include "platform/notifications/NotificationStore.h"

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/i18n/TimeZone.h"

namespace platform {

namespace {

using nlohmann::json;

constexpr int kBusyTimeoutMilliseconds = 5000;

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
constexpr const char* kSelectStateSql = "SELECT value, typeof(value) FROM state WHERE key = ?1";
constexpr const char* kUpsertStateSql =
    "INSERT INTO state (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kSelectCategoriesSql =
    "SELECT position, body FROM categories ORDER BY position";
constexpr const char* kDeleteCategoriesSql = "DELETE FROM categories";
constexpr const char* kInsertCategorySql =
    "INSERT INTO categories (position, identifier, body) VALUES (?1, ?2, ?3)";
constexpr const char* kSelectRequestsSql = "SELECT position, body FROM requests ORDER BY position";
constexpr const char* kUpsertRequestSql =
    "INSERT INTO requests (identifier, body) VALUES (?1, ?2) "
    "ON CONFLICT (identifier) DO UPDATE SET body = excluded.body";
constexpr const char* kDeleteRequestsSql = "DELETE FROM requests";

// A prepared statement that is always finalised.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return rc_ == SQLITE_OK || rc_ == SQLITE_ROW || rc_ == SQLITE_DONE; }
    std::string errorText() const { return sqlite3_errmsg(db_); }
    void bind(int index, const std::string& text) {
        if (ok()) {
            rc_ = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                    SQLITE_TRANSIENT);
        }
    }
    void bind(int index, std::int64_t value) {
        if (ok()) rc_ = sqlite3_bind_int64(statement_, index, value);
    }
    bool step() {
        if (!ok()) return false;
        rc_ = sqlite3_step(statement_);
        return rc_ == SQLITE_ROW;
    }
    bool done() const { return rc_ == SQLITE_DONE; }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string text(int column) const {
        auto bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return bytes
                   ? std::string(bytes,
                                 static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                   : std::string();
    }

  private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    int rc_ = SQLITE_OK;
};

int execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

bool transient(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string describe(int rc) {
    const int primary = rc & 0xFF;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return "not a database file";
    return sqlite3_errstr(rc);
}

// --- rows as JSON --------------------------------------------------------------------

// Reads one field of a row; anything of the wrong type is a decoding failure.
template <class T>
T field(const json& object, const char* name) {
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

UNNotificationCategory decodeCategory(const json& object) {
    UNNotificationCategory category;
    category.identifier = field<std::string>(object, "identifier");
    category.options = field<std::uint64_t>(object, "options");
    const json& actions = object.at("actions");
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
    static const std::vector<std::pair<const char*, std::optional<int> DateComponents::*>> fields{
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

json encodeRequest(const UNNotificationRequest& request) {
    json components = json::object();
    const DateComponents& source = request.trigger->dateComponents();
    if (source.timeZone) components["timeZone"] = source.timeZone->identifier();
    for (const auto& [name, member] : componentFields()) {
        if (source.*member) components[name] = *(source.*member);
    }
    return {{"identifier", request.identifier},
            {"title", request.content.title},
            {"body", request.content.body},
            {"categoryIdentifier", request.content.categoryIdentifier},
            {"trigger", {{"dateComponents", components}, {"repeats", request.trigger->repeats()}}}};
}

UNNotificationRequest decodeRequest(const json& object) {
    UNNotificationRequest request;
    request.identifier = field<std::string>(object, "identifier");
    request.content.title = field<std::string>(object, "title");
    request.content.body = field<std::string>(object, "body");
    request.content.categoryIdentifier = field<std::string>(object, "categoryIdentifier");
    if (!object.contains("trigger")) throw std::runtime_error("missing field \"trigger\"");
    const json& trigger = object.at("trigger");
    const bool repeats = field<bool>(trigger, "repeats");
    if (!trigger.contains("dateComponents") || !trigger.at("dateComponents").is_object()) {
        throw std::runtime_error("missing field \"dateComponents\"");
    }
    const json& stored = trigger.at("dateComponents");
    DateComponents components;
    if (stored.contains("timeZone")) {
        const auto name = field<std::string>(stored, "timeZone");
        components.timeZone = TimeZone::named(name);
        if (!components.timeZone) throw std::runtime_error("unknown time zone \"" + name + "\"");
    }
    for (const auto& [name, member] : componentFields()) {
        if (stored.contains(name)) components.*member = field<int>(stored, name);
    }
    request.trigger = UNCalendarNotificationTrigger::trigger(components, repeats);
    return request;
}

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
    if (!select.done() && errors) {
        errors->push_back("cannot read " + path.string() + ": " + select.errorText());
    }
    return result;
}

}  // namespace

NotificationStore::NotificationStore(std::filesystem::path path) : path_(std::move(path)) {
    open();
}

NotificationStore::~NotificationStore() { sqlite3_close(db_); }

void NotificationStore::open() {
    if (path_.empty()) {
        problem_ = "no data folder: neither OSTREL_HOME nor HOME is set";
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(path_.parent_path(), error);
    if (error) {
        problem_ = "cannot create the folder of " + path_.string() + ": " + error.message();
        return;
    }
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](const std::string& reason) {
        problem_ = "cannot use " + path_.string() + " (" + reason +
                   "); nothing is read from it or written to it, and the file is left as it is";
        sqlite3_close(db_);
        db_ = nullptr;
    };
    if (rc != SQLITE_OK) return fail(describe(rc));
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMilliseconds);

    // Decide without writing whether the file is ours (or empty), and only then set it up.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMilliseconds);
    for (;;) {
        std::optional<std::pair<int, std::string>> problem;
        {
            Statement check(db_, "PRAGMA quick_check");
            const bool sound = check.step() && check.text(0) == "ok" && !check.step() && check.ok();
            if (!sound) {
                const int code = sqlite3_errcode(db_);
                problem = {code, check.ok() ? "the integrity check fails" : describe(code)};
            }
        }
        if (!problem) {
            bool empty = false;
            {
                Statement count(db_, "SELECT count(*) FROM sqlite_schema");
                if (!count.step()) {
                    problem = {sqlite3_errcode(db_), describe(sqlite3_errcode(db_))};
                } else {
                    empty = count.integer(0) == 0;
                }
            }
            if (!problem && !empty) {
                for (const char* probe : kLayoutSql) {
                    Statement layout(db_, probe);
                    if (!layout.ok()) {
                        problem = {SQLITE_ERROR,
                                   "not a notification database: " + layout.errorText()};
                        break;
                    }
                }
            }
        }
        if (!problem) {
            for (const char* sql : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL"}) {
                if (int code = execute(db_, sql); code != SQLITE_OK) {
                    problem = {code, describe(code)};
                    break;
                }
            }
        }
        if (!problem) {
            for (const char* sql : kCreateSql) {
                if (int code = execute(db_, sql); code != SQLITE_OK) {
                    problem = {code, describe(code)};
                    break;
                }
            }
        }
        if (!problem) return;
        if (!transient(problem->first) || std::chrono::steady_clock::now() >= deadline) {
            return fail(problem->second);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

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
    if (!select.done() && error)
        *error = "cannot read " + path_.string() + ": " + select.errorText();
    return std::nullopt;
}

namespace {

// Runs body inside BEGIN IMMEDIATE ... COMMIT; any failure rolls back, so the old rows stay.
bool inTransaction(sqlite3* db, const std::filesystem::path& path, std::string* error,
                   const std::function<bool(std::string*)>& body) {
    auto failed = [&](const std::string& reason) {
        if (error) *error = "cannot write " + path.string() + ": " + reason;
        if (!sqlite3_get_autocommit(db)) execute(db, "ROLLBACK");
        return false;
    };
    if (int rc = execute(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) return failed(describe(rc));
    std::string reason;
    if (!body(&reason)) return failed(reason);
    if (int rc = execute(db, "COMMIT"); rc != SQLITE_OK) return failed(describe(rc));
    return true;
}

bool run(Statement& statement, std::string* reason) {
    statement.step();
    if (statement.done()) return true;
    *reason = statement.errorText();
    return false;
}

}  // namespace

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
    return readRows<UNNotificationCategory>(db_, kSelectCategoriesSql, path_, "category",
                                            decodeCategory, errors);
}

bool NotificationStore::replaceCategories(const std::vector<UNNotificationCategory>& categories,
                                          std::string* error) {
    if (problem_) {
        if (error) *error = *problem_;
        return false;
    }
    return inTransaction(db_, path_, error, [&](std::string* reason) {
        Statement clear(db_, kDeleteCategoriesSql);
        if (!run(clear, reason)) return false;
        std::int64_t position = 0;
        for (const auto& category : categories) {
            Statement insert(db_, kInsertCategorySql);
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
