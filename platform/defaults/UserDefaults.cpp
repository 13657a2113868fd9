#include "platform/defaults/UserDefaults.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/core/DataFolder.h"
#include "platform/core/FileSizeLimit.h"
#include "platform/core/PercentEncoding.h"
#include "platform/core/Sqlite.h"
#include "platform/core/SystemLog.h"
#include "platform/core/WriteFailures.h"
#include "platform/defaults/ValueConversion.h"

namespace platform {

namespace {

using sqlite::execute;
using sqlite::Statement;

constexpr const char* kPreferencesFolderName = "Preferences";
constexpr std::string_view kSuiteFileExtension = ".sqlite";
// SQLite puts its write-ahead log beside the database under this longer suffix.
constexpr std::string_view kLongestCompanionSuffix = ".sqlite-wal";
constexpr std::size_t kMaximumFileNameLength = 255;

constexpr const char* kCreateTableSql =
    "CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)";
constexpr const char* kQuickCheckSql = "PRAGMA quick_check";
constexpr const char* kCountSchemaSql = "SELECT count(*) FROM sqlite_schema";
constexpr const char* kLayoutSql = "SELECT key, value FROM defaults LIMIT 0";
constexpr const char* kSelectSql = "SELECT value FROM defaults WHERE key = ?1";
constexpr const char* kSelectAllSql = "SELECT key, value FROM defaults";
constexpr const char* kUpsertSql =
    "INSERT INTO defaults (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM defaults WHERE key = ?1";

void logLine(const std::string& message) { SystemLog::write("UserDefaults: " + message); }

// A write that did not happen: logged, and recorded for the caller that made the change.
void failWrite(const std::string& message) {
    logLine(message);
    WriteFailures::record(message);
}

// The text, with the system's reason where a system call failed ("disk I/O error (File
// too large)").
std::string withSystemReason(sqlite3* db, int rc, std::string text) {
    const int number = db ? sqlite3_system_errno(db) : 0;
    if (number != 0)
        text += std::string(" (") + std::strerror(number) + ")";
    else if ((rc & 0xFF) == SQLITE_IOERR && fileSizeLimitReached())
        text += std::string(" (") + std::strerror(EFBIG) + ")";
    return text;
}

std::string writeError(sqlite3* db, int rc) { return withSystemReason(db, rc, sqlite3_errstr(rc)); }

std::string writeError(sqlite3* db, const sqlite::Statement& statement) {
    return withSystemReason(db, statement.resultCode(), statement.errorText());
}

// An unusable suite is reported once per file and process, not on every access.
void logUnusableOnce(const std::filesystem::path& path, const std::string& reason) {
    // Never destroyed: work on queues may still open suites while the process exits.
    static auto& mutex = *new std::mutex;
    static auto& reported = *new std::set<std::string>;
    std::lock_guard lock(mutex);
    if (!reported.insert(path.string()).second) return;
    logLine("cannot use " + path.string() + " (" + reason +
            "); its values read as absent, writes are refused, and the file is left untouched");
}

// Escapes everything but [A-Za-z0-9._-] (and a leading dot) as %XX, so a name from outside
// can never name another folder, a hidden file or "..", and two names never share a file.
std::string escapedFileStem(std::string_view name) {
    constexpr auto plain = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    };
    if (name.starts_with('.')) return "%2E" + addingPercentEncoding(name.substr(1), plain);
    return addingPercentEncoding(name, plain);
}

std::optional<std::filesystem::path> suitePath(std::string_view suiteName) {
    std::string stem = escapedFileStem(suiteName);
    if (stem.size() + kLongestCompanionSuffix.size() > kMaximumFileNameLength) return std::nullopt;
    std::filesystem::path home = dataFolder();
    if (home.empty()) return std::filesystem::path{};
    // Joined as text: every request asks for the path, and joining paths splits them anew.
    std::string joined = home.native();
    if (joined.back() != '/') joined += '/';
    joined.append(kPreferencesFolderName).append(1, '/').append(stem).append(kSuiteFileExtension);
    return std::filesystem::path(std::move(joined));
}

Data encodeValue(const PropertyListValue& value) {
    return PropertyListSerialization::data(value, PropertyListFormat::binary);
}

// The bytes to store for a value, none to remove the key. False, logged, when the value
// cannot be encoded: nothing is then written.
bool encodeRow(const std::optional<PropertyListValue>& value, const std::string& key,
               std::optional<Data>& bytes) {
    if (!value) return true;
    try {
        bytes = encodeValue(*value);
    } catch (const std::exception& error) {
        failWrite("cannot encode the value for " + key + ": " + error.what());
        return false;
    }
    return true;
}

// Bytes any process may have written: anything that does not parse reads as absent.
std::optional<PropertyListValue> decodeValue(const Data& bytes) {
    try {
        return PropertyListSerialization::propertyList(bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Runs a statement without results, prepared on first use and kept: preparing costs more
// than running BEGIN or COMMIT.
int executeKept(sqlite3* db, sqlite3_stmt*& statement, const char* sql) {
    if (statement == nullptr) {
        const int rc =
            sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(statement);
            statement = nullptr;
            return rc;
        }
    }
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

struct SetupProblem {
    std::string reason;
    bool transient;      // another process holds a lock: try again
    bool writingDenied;  // the file or its folder may be read, not written
};

// Errors of a file or folder this process may read but not write.
bool deniesWriting(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM;
}

SetupProblem problemOf(int rc, const std::string& reason) {
    return {reason, sqlite::transient(rc), deniesWriting(rc)};
}

SetupProblem problemOf(int rc) { return problemOf(rc, sqlite::describe(rc)); }

// Never destroyed, as the files reported.
std::mutex& checkedMutex = *new std::mutex;
std::set<std::string>& checkedPaths = *new std::set<std::string>;

// Decides, without writing, whether the file may be used: it is empty, or one of our
// suites. A whole-file check runs on the first open in the process, since a file can carry
// a database header over pages of other bytes. `empty` tells whether it holds no tables.
std::optional<SetupProblem> inspect(sqlite3* db, const std::filesystem::path& path, bool& empty) {
    bool firstOpen;
    {
        std::lock_guard lock(checkedMutex);
        firstOpen = !checkedPaths.count(path.string());
    }
    // Statements are scoped: an unfinished one would hold its read transaction open.
    if (firstOpen) {
        Statement check(db, kQuickCheckSql);
        bool sound = check.step() && check.text(0) == "ok" && !check.step() && check.ok();
        if (!sound) {
            return check.ok() ? problemOf(SQLITE_CORRUPT) : problemOf(check.resultCode());
        }
    }
    {
        Statement count(db, kCountSchemaSql);
        if (!count.step()) return problemOf(count.resultCode());
        empty = count.text(0) == "0";
    }
    if (!empty) {
        // A database with other tables, or a table of that name with other columns, is
        // someone else's.
        Statement layout(db, kLayoutSql);
        if (!layout.ok()) {
            return problemOf(layout.resultCode(),
                             std::string("not a defaults database: ") + sqlite3_errmsg(db));
        }
    }
    return std::nullopt;
}

void markChecked(const std::filesystem::path& path) {
    std::lock_guard lock(checkedMutex);
    checkedPaths.insert(path.string());
}

// Inspects the file and only then sets it up.
std::optional<SetupProblem> setUp(sqlite3* db, const std::filesystem::path& path) {
    bool empty = false;
    if (auto problem = inspect(db, path, empty)) return problem;
    // Only now may anything be written. WAL lets readers and the one writer proceed at
    // once; NORMAL sync keeps every commit atomic across a crash of the process (a power
    // loss may drop the last commits, never half of one).
    for (const char* sql :
         {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL", kCreateTableSql}) {
        if (int rc = execute(db, sql); rc != SQLITE_OK) return problemOf(rc);
    }
    markChecked(path);
    return std::nullopt;
}

// The file as an SQLite URI: the characters a URI gives a meaning are escaped.
std::string fileUri(const std::filesystem::path& path, const char* query) {
    constexpr auto plain = [](unsigned char c) {
        return c != '%' && c != '?' && c != '#' && c >= 0x20;
    };
    return "file:" + addingPercentEncoding(path.string(), plain) + "?" + query;
}

}  // namespace

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    // Never destroyed: work on queues may still read the defaults while the process exits.
    static auto& mutex = *new std::mutex;
    static auto& current = *new std::shared_ptr<UserDefaults>;
    std::lock_guard lock(mutex);
    std::optional<std::filesystem::path> path = suitePath(kStandardSuiteName);
    if (!current || current->path_ != *path) {
        current = std::shared_ptr<UserDefaults>(new UserDefaults(*path));
    }
    return current;
}

std::optional<std::filesystem::path> UserDefaults::pathForSuite(const std::string& suiteName) {
    if (suiteName.empty() || suiteName == kStandardSuiteName) return std::nullopt;
    return suitePath(suiteName);
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& suiteName) {
    std::optional<std::filesystem::path> path = pathForSuite(suiteName);
    if (!path) return nullptr;
    return std::shared_ptr<UserDefaults>(new UserDefaults(*path));
}

UserDefaults::UserDefaults(std::filesystem::path path) : path_(std::move(path)) { open(); }

UserDefaults::~UserDefaults() {
    sqlite3_finalize(select_);
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
    sqlite3_close(db_);
}

void UserDefaults::open() {
    // Kept for the writes that will be refused.
    const auto unusable = [this](const std::filesystem::path& file, const std::string& reason) {
        unusableReason_ = reason;
        logUnusableOnce(file, reason);
    };
    if (path_.empty()) {
        const std::string variable = appNames().variable;
        unusable(kStandardSuiteName,
                 variable.empty() ? "no data folder: the program has named none"
                                  : "no data folder: neither " + variable + " nor HOME is set");
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(path_.parent_path(), error);
    if (error) {
        unusable(path_, "cannot create its folder: " + error.message());
        return;
    }
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string reason = writeError(db_, rc);
        sqlite3_close(db_);
        db_ = nullptr;
        if (deniesWriting(rc) && openReadOnly()) return;
        unusable(path_, reason);
        return;
    }
    // SQLite opens a file it may not write for reading without saying so.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        if (!openReadOnly()) unusable(path_, "the file is not writable and cannot be read");
        return;
    }
    sqlite::configure(db_);
    // Switching a new file to WAL takes a lock that the busy handler does not always wait
    // for, so a process racing another one to create the suite retries for a while.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(sqlite::kBusyTimeoutMilliseconds);
    std::optional<SetupProblem> problem;
    while ((problem = setUp(db_, path_)) && problem->transient &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (problem) {
        // A folder that cannot be written in holds no write-ahead index to read beside.
        if (problem->writingDenied && openReadOnly()) return;
        std::string reason = problem->reason;
        if (const int number = sqlite3_system_errno(db_); number != 0)
            reason += std::string(" (") + std::strerror(number) + ")";
        unusable(path_, reason);
        return;
    }
    usable_ = true;
}

bool UserDefaults::openReadOnly() {
    sqlite3_close(db_);
    db_ = nullptr;
    // A WAL database is read in place while its shared-memory index can be opened; in a
    // folder that holds none and cannot take one, only as a file nobody changes.
    for (const char* query : {"mode=ro", "immutable=1"}) {
        const std::string uri = fileUri(path_, query);
        int rc =
            sqlite3_open_v2(uri.c_str(), &db_,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite::configure(db_);
            bool empty = true;
            if (!inspect(db_, path_, empty) && !empty) {
                markChecked(path_);
                usable_ = true;
                readOnly_ = true;
                return true;
            }
        }
        sqlite3_close(db_);
        db_ = nullptr;
    }
    return false;
}

bool UserDefaults::isUsable() const {
    std::lock_guard lock(mutex_);
    return usable_;
}

bool UserDefaults::isReadOnly() const {
    std::lock_guard lock(mutex_);
    return readOnly_;
}

std::optional<Data> UserDefaults::storedBytes(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return readStoredBytes(key);
}

std::vector<std::optional<Data>> UserDefaults::dataValues(
    const std::vector<std::string>& keys) const {
    std::vector<std::optional<Data>> values(keys.size());
    {
        std::lock_guard lock(mutex_);
        if (!usable_) return values;
        // One read transaction: every key is read from the same state of the suite.
        if (int rc = executeKept(db_, begin_, "BEGIN"); rc != SQLITE_OK) {
            logLine("cannot read " + path_.string() + ": " + sqlite3_errstr(rc));
            return values;
        }
        for (std::size_t i = 0; i < keys.size(); ++i) values[i] = readStoredBytes(keys[i]);
        if (executeKept(db_, commit_, "COMMIT") != SQLITE_OK && !sqlite3_get_autocommit(db_))
            execute(db_, "ROLLBACK");
    }
    for (auto& value : values) {
        if (!value) continue;
        std::optional<PropertyListValue> decoded = decodeValue(*value);
        auto* bytes = decoded ? decoded->get<Data>() : nullptr;
        value = bytes ? std::optional<Data>(std::move(*bytes)) : std::nullopt;
    }
    return values;
}

std::optional<Data> UserDefaults::readStoredBytes(const std::string& key) const {
    if (!usable_) return std::nullopt;
    if (select_ == nullptr) {
        const int rc =
            sqlite3_prepare_v3(db_, kSelectSql, -1, SQLITE_PREPARE_PERSISTENT, &select_, nullptr);
        if (rc != SQLITE_OK) {
            logLine("cannot read " + path_.string() + ": " + sqlite3_errstr(rc));
            sqlite3_finalize(select_);
            select_ = nullptr;
            return std::nullopt;
        }
    }
    // Reset even when a step fails, so the statement never holds a read transaction open.
    struct Reset {
        sqlite3_stmt* statement;
        ~Reset() {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    } reset{select_};
    int rc =
        sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
        const void* bytes = sqlite3_column_blob(select_, 0);
        const int count = sqlite3_column_bytes(select_, 0);
        return bytes ? Data(bytes, static_cast<std::size_t>(count)) : Data();
    }
    if (rc != SQLITE_DONE) logLine("cannot read " + path_.string() + ": " + sqlite3_errstr(rc));
    return std::nullopt;
}

bool UserDefaults::write(const std::optional<Data>& bytes, const std::string& key,
                         const std::optional<PropertyListValue>* expected) {
    std::lock_guard lock(mutex_);
    if (!usable_) {
        logUnusableOnce(path_, "not a database file");
        WriteFailures::record("cannot write " + path_.string() + ": " + unusableReason_);
        return false;
    }
    if (readOnly_) {
        failWrite("cannot write " + key + " to " + path_.string() +
                  ": the suite is open for reading only (its folder or file is not writable)");
        return false;
    }
    sqlite::Transaction transaction(db_);
    if (int rc = transaction.beginResult(); rc != SQLITE_OK) {
        failWrite("cannot write " + path_.string() + ": " + writeError(db_, rc));
        return false;
    }
    if (expected) {
        // The write lock is held from here, so no other writer can slip in before the commit.
        std::optional<Data> current;
        {
            Statement select(db_, kSelectSql);
            select.bind(1, key);
            if (select.step()) {
                current = select.blob(0);
            } else if (!select.ok()) {
                failWrite("cannot read " + path_.string() + ": " + select.resultText());
                return false;
            }
        }
        const bool unchanged = current
                                   ? (expected->has_value() && decodeValue(*current) == **expected)
                                   : !expected->has_value();
        if (!unchanged) return false;
    }
    Statement statement(db_, bytes ? kUpsertSql : kDeleteSql);
    statement.bind(1, key);
    if (bytes) statement.bindBlob(2, *bytes);
    statement.step();
    if (!statement.done()) {
        failWrite("cannot write " + path_.string() + ": " + writeError(db_, statement));
        return false;
    }
    if (int rc = transaction.commit(); rc != SQLITE_OK) {
        failWrite("cannot write " + path_.string() + ": " + writeError(db_, rc));
        return false;
    }
    return true;
}

std::optional<PropertyListValue> UserDefaults::object(const std::string& key) const {
    std::optional<Data> bytes = storedBytes(key);
    if (!bytes) return std::nullopt;
    return decodeValue(*bytes);
}

std::optional<Data> UserDefaults::data(const std::string& key) const {
    std::optional<PropertyListValue> value = object(key);
    if (!value) return std::nullopt;
    if (const auto* bytes = value->get<Data>()) return *bytes;
    return std::nullopt;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
    std::optional<PropertyListValue> value = object(key);
    if (!value) return std::nullopt;
    return looseString(*value);
}

std::optional<PropertyListArray> UserDefaults::array(const std::string& key) const {
    std::optional<PropertyListValue> value = object(key);
    if (!value) return std::nullopt;
    if (const auto* elements = value->get<PropertyListArray>()) return *elements;
    return std::nullopt;
}

std::optional<PropertyListDictionary> UserDefaults::dictionary(const std::string& key) const {
    std::optional<PropertyListValue> value = object(key);
    if (!value) return std::nullopt;
    if (const auto* entries = value->get<PropertyListDictionary>()) return *entries;
    return std::nullopt;
}

std::int64_t UserDefaults::integer(const std::string& key) const {
    std::optional<PropertyListValue> value = object(key);
    return value ? looseInteger(*value) : 0;
}

double UserDefaults::doubleValue(const std::string& key) const {
    std::optional<PropertyListValue> value = object(key);
    return value ? looseDouble(*value) : 0.0;
}

bool UserDefaults::boolValue(const std::string& key) const {
    std::optional<PropertyListValue> value = object(key);
    return value ? looseBool(*value) : false;
}

std::optional<std::int64_t> UserDefaults::exactInteger(const std::string& key) const {
    std::optional<PropertyListValue> value = object(key);
    if (!value) return std::nullopt;
    return platform::exactInteger(*value);
}

std::optional<double> UserDefaults::exactDouble(const std::string& key) const {
    std::optional<PropertyListValue> value = object(key);
    if (!value) return std::nullopt;
    return platform::exactDouble(*value);
}

std::optional<bool> UserDefaults::exactBool(const std::string& key) const {
    std::optional<PropertyListValue> value = object(key);
    if (!value) return std::nullopt;
    return platform::exactBool(*value);
}

void UserDefaults::set(const std::optional<PropertyListValue>& value, const std::string& key) {
    std::optional<Data> bytes;
    if (encodeRow(value, key, bytes)) write(bytes, key);
}

void UserDefaults::removeObject(const std::string& key) { write(std::nullopt, key); }

bool UserDefaults::setIfUnchanged(const std::optional<PropertyListValue>& value,
                                  const std::string& key,
                                  const std::optional<PropertyListValue>& expected) {
    std::optional<Data> bytes;
    if (!encodeRow(value, key, bytes)) return false;
    return write(bytes, key, &expected);
}

bool UserDefaults::setValues(
    const std::vector<std::pair<std::string, std::optional<PropertyListValue>>>& values) {
    std::vector<std::pair<std::string, std::optional<Data>>> rows;
    rows.reserve(values.size());
    for (const auto& [key, value] : values) {
        std::optional<Data> bytes;
        if (!encodeRow(value, key, bytes)) return false;
        rows.emplace_back(key, std::move(bytes));
    }
    return writeAll(rows);
}

bool UserDefaults::setValuesIfUnchanged(
    const std::vector<std::pair<std::string, std::optional<PropertyListValue>>>& values,
    const std::vector<std::pair<std::string, std::optional<PropertyListValue>>>& expected) {
    std::vector<std::pair<std::string, std::optional<Data>>> rows;
    rows.reserve(values.size());
    for (const auto& [key, value] : values) {
        std::optional<Data> bytes;
        if (!encodeRow(value, key, bytes)) return false;
        rows.emplace_back(key, std::move(bytes));
    }
    return writeAll(rows, &expected);
}

bool UserDefaults::writeAll(
    const std::vector<std::pair<std::string, std::optional<Data>>>& rows,
    const std::vector<std::pair<std::string, std::optional<PropertyListValue>>>* expected) {
    std::lock_guard lock(mutex_);
    if (!usable_) {
        logUnusableOnce(path_, "not a database file");
        WriteFailures::record("cannot write " + path_.string() + ": " + unusableReason_);
        return false;
    }
    if (readOnly_) {
        failWrite("cannot write to " + path_.string() +
                  ": the suite is open for reading only (its folder or file is not writable)");
        return false;
    }
    sqlite::Transaction transaction(db_);
    if (int rc = transaction.beginResult(); rc != SQLITE_OK) {
        failWrite("cannot write " + path_.string() + ": " + writeError(db_, rc));
        return false;
    }
    // Checked under the write lock, as write() does for one key.
    static const std::vector<std::pair<std::string, std::optional<PropertyListValue>>> kNone;
    for (const auto& [key, value] : expected ? *expected : kNone) {
        std::optional<Data> current;
        Statement select(db_, kSelectSql);
        select.bind(1, key);
        if (select.step()) {
            current = select.blob(0);
        } else if (!select.ok()) {
            logLine("cannot read " + path_.string() + ": " + select.resultText());
            return false;
        }
        const bool unchanged =
            current ? (value.has_value() && decodeValue(*current) == *value) : !value.has_value();
        if (!unchanged) return false;
    }
    for (const auto& [key, bytes] : rows) {
        Statement statement(db_, bytes ? kUpsertSql : kDeleteSql);
        statement.bind(1, key);
        if (bytes) statement.bindBlob(2, *bytes);
        statement.step();
        if (!statement.done()) {
            failWrite("cannot write " + key + " to " + path_.string() + ": " +
                      writeError(db_, statement));
            return false;
        }
    }
    if (int rc = transaction.commit(); rc != SQLITE_OK) {
        failWrite("cannot write " + path_.string() + ": " + writeError(db_, rc));
        return false;
    }
    return true;
}

PropertyListDictionary UserDefaults::dictionaryRepresentation() const {
    PropertyListDictionary result;
    std::lock_guard lock(mutex_);
    if (!usable_) return result;
    Statement select(db_, kSelectAllSql);
    while (select.step()) {
        if (std::optional<PropertyListValue> value = decodeValue(select.blob(1))) {
            result.emplace(select.text(0), std::move(*value));
        }
    }
    if (!select.done()) {
        logLine("cannot read " + path_.string() + ": " + select.resultText());
    }
    return result;
}

}  // namespace platform
