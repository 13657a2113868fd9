/*
 * Keeps property-list values as binary blobs in one SQLite table per suite. A setter encodes its
 * value before taking the object's mutex, then write() or writeAll() checks any expected values
 * and changes the rows inside one transaction. A getter fetches the bytes under the mutex and
 * decodes them after releasing it, except dictionaryRepresentation(), which decodes while it walks
 * the table. A suite that fails to open still gives an object, whose usable_ flag turns reads into
 * empty answers and writes into recorded failures. Shared suites live in a per-process cache that
 * is emptied of its parent's objects after a fork and closed at exit.
 */
#include "platform/defaults/UserDefaults.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <set>
#include <string_view>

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
// Counts the whole file name. The longest suffix takes 11 bytes, so an escaped stem may have up to
// 244, and each escaped byte uses three of them.
constexpr std::size_t kMaximumFileNameLength = 255;

constexpr const char* kCreateSql[] = {
    "CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)"};
// Naming both columns makes this statement fail to prepare on a table that lacks one, while LIMIT
// 0 keeps it from returning rows.
constexpr const char* kLayoutSql[] = {"SELECT key, value FROM defaults LIMIT 0"};
constexpr const char* kSelectSql = "SELECT value FROM defaults WHERE key = ?1";
constexpr const char* kSelectAllSql = "SELECT key, value FROM defaults";
// The conflict clause relies on key being the primary key: an existing row gets the new value in
// place, so a key never has two rows.
constexpr const char* kUpsertSql =
    "INSERT INTO defaults (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM defaults WHERE key = ?1";

void logLine(const std::string& message) { SystemLog::write("UserDefaults: " + message); }

// A write that did not happen: logged, and recorded for the caller that made the change.
void failWrite(const std::string& message) {
    // Callers that have already logged through logUnusableOnce() call WriteFailures::record()
    // directly instead, so that the log line is not repeated on every write.
    logLine(message);
    WriteFailures::record(message);
}

// The text, with the system's reason where a system call failed ("disk I/O error (File
// too large)").
std::string withSystemReason(sqlite3* db, int rc, std::string text) {
    const int number = db ? sqlite3_system_errno(db) : 0;
    // The system's own error number wins. Without one, an I/O error is put down to the file size
    // limit if that was reached. The mask strips SQLite's extended code down to the primary one:
    // 778 (a failed write) & 0xFF is 10, SQLITE_IOERR.
    if (number != 0)
        text += std::string(" (") + std::strerror(number) + ")";
    else if ((rc & 0xFF) == SQLITE_IOERR && fileSizeLimitReached())
        text += std::string(" (") + std::strerror(EFBIG) + ")";
    return text;
}

// For steps that give only a result code, such as beginning or committing; the overload below
// takes code and text from the statement that failed.
std::string writeError(sqlite3* db, int rc) { return withSystemReason(db, rc, sqlite3_errstr(rc)); }

std::string writeError(sqlite3* db, const sqlite::Statement& statement) {
    return withSystemReason(db, statement.resultCode(), statement.errorText());
}

// An unusable suite is reported once per file and process, not on every access.
void logUnusableOnce(const std::string& file, const std::string& problem) {
    // Never destroyed: work on queues may still open suites while the process exits.
    static auto& mutex = *new std::mutex;
    static auto& reported = *new std::set<std::string>;
    std::lock_guard lock(mutex);
    // insert() reports false in second when the file is already in the set, which makes the test
    // and the marking one step under the lock.
    if (!reported.insert(file).second) return;
    logLine(problem);
}

// Escapes everything but [A-Za-z0-9._-] (and a leading dot) as %XX, so a name from outside
// can never name another folder, a hidden file or "..", and two names never share a file.
std::string escapedFileStem(std::string_view name) {
    constexpr auto plain = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    };
    // Only the first dot needs this, so ".a.b" becomes "%2Ea.b". The percent sign is not in the
    // plain set either, so a name that already reads "%2Ea.b" turns into "%252Ea.b" and keeps its
    // own file.
    if (name.starts_with('.')) return "%2E" + addingPercentEncoding(name.substr(1), plain);
    return addingPercentEncoding(name, plain);
}

// Has two kinds of failure. None means the name is too long and the caller gets no object; an
// empty path means there is no data folder, and an object is still made over it, whose open()
// reports the problem.
std::optional<std::filesystem::path> suitePath(std::string_view suiteName) {
    std::string stem = escapedFileStem(suiteName);
    if (stem.size() + kLongestCompanionSuffix.size() > kMaximumFileNameLength) return std::nullopt;
    std::filesystem::path home = dataFolder();
    if (home.empty()) return std::filesystem::path{};
    // Joined as text: every request asks for the path, and joining paths splits them anew.
    std::string joined = home.native();
    // back() needs a non-empty string, which the check on home above ensures.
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
    // Leaves bytes empty, which write() and writeAll() take as the order to delete the row.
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

// Whether the key still holds the expected value (none: absent), read inside the caller's
// write transaction; none when it cannot be read, which is recorded as a failed write.
std::optional<bool> storedValueIs(sqlite3* db, const std::filesystem::path& path,
                                  const std::string& key,
                                  const std::optional<PropertyListValue>& expected) {
    std::optional<Data> current;
    Statement select(db, kSelectSql);
    select.bind(1, key);
    if (select.step()) {
        current = select.blob(0);
    } else if (!select.ok()) {
        failWrite("cannot read " + path.string() + ": " + select.resultText());
        return std::nullopt;
    }
    // Compares decoded values, not raw bytes. A row whose bytes do not parse decodes to none,
    // which differs from any expected value, and since the row exists it does not pass as absent
    // either. With no row, only an expectation of none matches.
    return current ? (expected.has_value() && decodeValue(*current) == *expected)
                   : !expected.has_value();
}

// Runs a statement without results, prepared on first use and kept: preparing costs more
// than running BEGIN or COMMIT.
int executeKept(sqlite3* db, sqlite3_stmt*& statement, const char* sql) {
    // The caller's pointer is filled on first success and must be finalized before the connection
    // closes. After a failed prepare it is null again, so the next call retries.
    if (statement == nullptr) {
        const int rc =
            sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(statement);
            statement = nullptr;
            return rc;
        }
    }
    // The result is taken from the step before the reset, which readies the statement for its next
    // run. These statements return no rows, so SQLITE_DONE is their success and is mapped to
    // SQLITE_OK for the callers.
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

// The path is worked out anew on each call, so a moved data folder is noticed and a new object
// replaces the old one. Holders of the old object keep it alive through their own pointers.
// Dereferencing the path is valid because the fixed name is far below the length limit: 8 + 11
// bytes.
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
    // An empty name or the process's own domain is refused before any path is built, so a suite
    // opened by name cannot alias the one behind standard().
    if (suiteName.empty() || suiteName == kStandardSuiteName) return std::nullopt;
    return suitePath(suiteName);
}

namespace {

// The cache behind sharedSuite(), keyed by suite name and guarded by its mutex. The owner is the
// process that made the entries; it starts at 0, which makes the first call claim the cache.
struct SharedSuites {
    std::mutex mutex;
    pid_t owner = 0;
    std::map<std::string, std::shared_ptr<UserDefaults>> suites;
    // A parent's objects, which a forked child must neither use nor close.
    std::vector<std::map<std::string, std::shared_ptr<UserDefaults>>> inherited;
};

// Never destroyed: queues may still read a suite while the process exits.
SharedSuites& sharedSuites() {
    static SharedSuites& suites = *new SharedSuites;
    return suites;
}

}  // namespace

// The exit handler is registered by initialising a function-local static, which happens once even
// when several threads make the first call together, and only after a name has been accepted.
std::shared_ptr<UserDefaults> UserDefaults::sharedSuite(const std::string& suiteName) {
    std::optional<std::filesystem::path> path = pathForSuite(suiteName);
    if (!path) return nullptr;
    // The last connection to close folds the write-ahead log into the file and removes it,
    // so a process leaves one file per suite behind, as one that opened and closed it would.
    static const bool closesAtExit = std::atexit(&UserDefaults::closeSharedSuitesAtExit) == 0;
    (void)closesAtExit;
    SharedSuites& cache = sharedSuites();
    std::lock_guard lock(cache.mutex);
    // A differing process id means first use or a forked child. The child moves its parent's map
    // aside rather than clearing it, because dropping the last pointers would run destructors that
    // close connections opened before the fork.
    if (const pid_t self = ::getpid(); cache.owner != self) {
        if (!cache.suites.empty()) cache.inherited.push_back(std::exchange(cache.suites, {}));
        cache.owner = self;
    }
    std::shared_ptr<UserDefaults>& entry = cache.suites[suiteName];
    // operator[] made a null entry if the name was new. An entry whose path no longer matches is
    // from an earlier data folder; replacing it drops only the cache's reference.
    if (!entry || entry->path_ != *path) {
        entry = std::shared_ptr<UserDefaults>(new UserDefaults(std::move(*path)));
    }
    return entry;
}

void UserDefaults::closeSharedSuitesAtExit() {
    SharedSuites& cache = sharedSuites();
    std::lock_guard lock(cache.mutex);
    // A forked child inherits the exit handler too. If it never called sharedSuite(), the owner is
    // still the parent, and the connections must be left alone.
    if (cache.owner != ::getpid()) return;
    // The objects are closed, not destroyed, since callers may still hold them. Each close() takes
    // that suite's own mutex while the cache mutex is held, so code holding a suite's mutex must
    // not call sharedSuite().
    for (auto& [name, suite] : cache.suites) suite->close("the process is exiting");
}

void UserDefaults::close(const std::string& reason) {
    std::lock_guard lock(mutex_);
    // The statements go first: sqlite3_close() refuses with SQLITE_BUSY while prepared statements
    // remain. Setting the pointers to null afterwards turns the destructor's finalize and close
    // calls into no-ops.
    sqlite3_finalize(select_);
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
    select_ = begin_ = commit_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
    // Only a suite that was working gets the new reason; one that never opened keeps the
    // explanation open() stored.
    if (usable_) problem_ = "cannot read " + path_.string() + ": " + reason;
    usable_ = false;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& suiteName) {
    std::optional<std::filesystem::path> path = pathForSuite(suiteName);
    if (!path) return nullptr;
    // Not cached: each call opens a connection of its own, which closes when the last pointer to
    // the object goes.
    return std::shared_ptr<UserDefaults>(new UserDefaults(*path));
}

UserDefaults::UserDefaults(std::filesystem::path path) : path_(std::move(path)) { open(); }

// Takes no lock, as no other thread may be using an object that is being destroyed. Statements
// never prepared are null, which sqlite3_finalize() ignores.
UserDefaults::~UserDefaults() {
    sqlite3_finalize(select_);
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
    sqlite3_close(db_);
}

// Runs only from the constructor, before another thread can see the object, so it needs no lock.
void UserDefaults::open() {
    bool readOnly = false;
    // A returned text means failure. usable_ then keeps its initial false, which the reads and
    // writes check before they touch db_.
    if (auto problem =
            sqlite::openStore(path_, &db_, "defaults", kLayoutSql, kCreateSql, &readOnly)) {
        problem_ = *problem;
        // Kept for the writes that will be refused.
        unusableReason_ = *problem;
        logUnusableOnce(path_.empty() ? kStandardSuiteName : path_.string(), *problem);
        return;
    }
    usable_ = true;
    readOnly_ = readOnly;
}

// Const because the getters are, which is why problem_ is mutable. A later read that works does
// not clear it, so one failure stays visible for the life of the object.
void UserDefaults::readFailed(const std::string& reason) const {
    problem_ = "cannot read " + path_.string() + ": " + reason;
    logLine(*problem_);
}

std::optional<std::string> UserDefaults::readProblem() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, since a read on another thread may replace the text.
    return problem_;
}

bool UserDefaults::isUsable() const {
    std::lock_guard lock(mutex_);
    return usable_;
}

bool UserDefaults::isReadOnly() const {
    std::lock_guard lock(mutex_);
    return readOnly_;
}

// Locks and hands over to readStoredBytes(). The two are separate because std::mutex is not
// recursive: dataValues() already holds it when it reads its keys.
std::optional<Data> UserDefaults::storedBytes(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return readStoredBytes(key);
}

std::vector<std::optional<Data>> UserDefaults::dataValues(
    const std::vector<std::string>& keys) const {
    // Sized up front, so every early return still gives one entry per key, all none.
    std::vector<std::optional<Data>> values(keys.size());
    {
        std::lock_guard lock(mutex_);
        if (!usable_) return values;
        // One read transaction: every key is read from the same state of the suite.
        if (int rc = executeKept(db_, begin_, "BEGIN"); rc != SQLITE_OK) {
            readFailed(sqlite3_errstr(rc));
            return values;
        }
        // SQLite's plain BEGIN is deferred: the first SELECT fixes the state that the later ones
        // see. A key that cannot be read stays none and the loop goes on to the next.
        for (std::size_t i = 0; i < keys.size(); ++i) values[i] = readStoredBytes(keys[i]);
        // A COMMIT that fails can leave the transaction open, which autocommit being off reveals.
        // Without the ROLLBACK the next BEGIN on this connection would fail, and the old read
        // state would stay pinned.
        if (executeKept(db_, commit_, "COMMIT") != SQLITE_OK && !sqlite3_get_autocommit(db_))
            execute(db_, "ROLLBACK");
    }
    // Decoding needs no database, so it runs after the lock is released. A value that parses but
    // is not data, such as a text, becomes none here.
    for (auto& value : values) {
        if (!value) continue;
        std::optional<PropertyListValue> decoded = decodeValue(*value);
        // Points into decoded, which lives until the end of this pass, so the bytes can be moved
        // out of it.
        auto* bytes = decoded ? decoded->get<Data>() : nullptr;
        value = bytes ? std::optional<Data>(std::move(*bytes)) : std::nullopt;
    }
    return values;
}

std::optional<Data> UserDefaults::readStoredBytes(const std::string& key) const {
    if (!usable_) return std::nullopt;
    // Prepared on the first read and kept until the connection ends. A failed prepare leaves the
    // pointer null, so the next read tries again.
    if (select_ == nullptr) {
        const int rc =
            sqlite3_prepare_v3(db_, kSelectSql, -1, SQLITE_PREPARE_PERSISTENT, &select_, nullptr);
        if (rc != SQLITE_OK) {
            readFailed(sqlite3_errstr(rc));
            sqlite3_finalize(select_);
            select_ = nullptr;
            return std::nullopt;
        }
    }
    // Reset even when a step fails, so the statement never holds a read transaction open.
    struct Reset {
        // Also clears the binding, so the kept statement does not hold on to the last key between
        // reads.
        sqlite3_stmt* statement;
        ~Reset() {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    } reset{select_};
    // The length is passed explicitly, so a key with a zero byte inside is bound whole.
    // SQLITE_TRANSIENT makes SQLite take its own copy of the key.
    int rc =
        sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
        const void* bytes = sqlite3_column_blob(select_, 0);
        const int count = sqlite3_column_bytes(select_, 0);
        // SQLite gives a null pointer for a blob of zero length, so that case returns empty data:
        // the row exists, and none would say it does not. The result is built before the Reset
        // destructor runs, which ends the column pointer's validity.
        return bytes ? Data(bytes, static_cast<std::size_t>(count)) : Data();
    }
    // SQLITE_DONE without a row just means the key is unset and is no read problem.
    if (rc != SQLITE_DONE) readFailed(sqlite3_errstr(rc));
    return std::nullopt;
}

// No bytes means delete. The expected pointer has three cases: null writes unconditionally, a
// pointer to none requires the key to be unset, and a pointer to a value requires that value. A
// mismatch returns false without recording a failure, whereas an unreadable current value is
// recorded by storedValueIs().
bool UserDefaults::write(const std::optional<Data>& bytes, const std::string& key,
                         const std::optional<PropertyListValue>* expected) {
    std::lock_guard lock(mutex_);
    if (!usable_) {
        // Logged once per file but recorded on every call, so a caller comparing marks around its
        // own change still sees the refusal.
        logUnusableOnce(path_.string(), problem_.value_or("not a database file"));
        WriteFailures::record("cannot write " + path_.string() + ": " + unusableReason_);
        return false;
    }
    if (readOnly_) {
        failWrite("cannot write " + key + " to " + path_.string() +
                  ": the suite is open for reading only (its folder or file is not writable)");
        return false;
    }
    // Returning before commit() abandons the transaction, so a mismatch or a failed statement
    // leaves the stored value as it was.
    sqlite::Transaction transaction(db_);
    if (int rc = transaction.beginResult(); rc != SQLITE_OK) {
        failWrite("cannot write " + path_.string() + ": " + writeError(db_, rc));
        return false;
    }
    // The write lock is held from here, so no other writer can slip in before the commit.
    if (expected && !storedValueIs(db_, path_, key, *expected).value_or(false)) return false;
    // Deleting a key that has no row also finishes normally, so removing an unset key returns
    // true.
    Statement statement(db_, bytes ? kUpsertSql : kDeleteSql);
    statement.bind(1, key);
    if (bytes) statement.bindBlob(2, *bytes);
    statement.step();
    if (!statement.done()) {
        failWrite("cannot write " + path_.string() + ": " + writeError(db_, statement));
        return false;
    }
    // The statement's success is not enough: the commit itself can still fail, for instance on a
    // full disk, and is reported the same way.
    if (int rc = transaction.commit(); rc != SQLITE_OK) {
        failWrite("cannot write " + path_.string() + ": " + writeError(db_, rc));
        return false;
    }
    return true;
}

std::optional<PropertyListValue> UserDefaults::object(const std::string& key) const {
    std::optional<Data> bytes = storedBytes(key);
    if (!bytes) return std::nullopt;
    // Bytes that do not parse give none, the same answer as an unset key, and are not noted in
    // readProblem().
    return decodeValue(*bytes);
}

std::optional<Data> UserDefaults::data(const std::string& key) const {
    std::optional<PropertyListValue> value = object(key);
    if (!value) return std::nullopt;
    // A pointer to the held type, null for any other. The contents are returned by value because
    // the decoded value is local to this call.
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
    // A stored zero and an unset key look the same here; exactInteger() tells them apart.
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
    // The qualifier is needed: inside the class the bare name finds this member function, which
    // hides the conversion of the same name in the namespace. The two getters below do likewise.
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
    // The result of write() is dropped, so a caller of set() learns of a failure through
    // WriteFailures, by taking a mark before the call and asking since() after it.
    if (encodeRow(value, key, bytes)) write(bytes, key);
}

// The empty optional becomes absent bytes, which selects the DELETE statement.
void UserDefaults::removeObject(const std::string& key) { write(std::nullopt, key); }

bool UserDefaults::setIfUnchanged(const std::optional<PropertyListValue>& value,
                                  const std::string& key,
                                  const std::optional<PropertyListValue>& expected) {
    std::optional<Data> bytes;
    if (!encodeRow(value, key, bytes)) return false;
    // The address is passed even when expected holds nothing: that demands an unset key, whereas a
    // null pointer would skip the check.
    return write(bytes, key, &expected);
}

bool UserDefaults::setValues(
    const std::vector<std::pair<std::string, std::optional<PropertyListValue>>>& values) {
    std::vector<std::pair<std::string, std::optional<Data>>> rows;
    rows.reserve(values.size());
    // All values are encoded before the transaction starts, so one that cannot be encoded stops
    // the batch without taking the write lock. The order is kept: if a key is listed twice, the
    // later entry decides what is stored.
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
    // The expected keys need not be among those written: a caller can change one key on condition
    // that another still holds its value.
    return writeAll(rows, &expected);
}

bool UserDefaults::writeAll(
    const std::vector<std::pair<std::string, std::optional<Data>>>& rows,
    const std::vector<std::pair<std::string, std::optional<PropertyListValue>>>* expected) {
    std::lock_guard lock(mutex_);
    if (!usable_) {
        logUnusableOnce(path_.string(), problem_.value_or("not a database file"));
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
    // Both branches name an existing vector, so the list is not copied. The first mismatch ends
    // the call before a row is touched.
    for (const auto& [key, value] : expected ? *expected : kNone)
        if (!storedValueIs(db_, path_, key, value).value_or(false)) return false;
    // Each row picks its own statement: with {a: bytes, b: none}, a is stored and b deleted. If b
    // fails, the change to a is abandoned too, since nothing has been committed.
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
    // The one commit for all rows; until it succeeds, other connections see none of them.
    if (int rc = transaction.commit(); rc != SQLITE_OK) {
        failWrite("cannot write " + path_.string() + ": " + writeError(db_, rc));
        return false;
    }
    return true;
}

// A single SELECT walks the table, so the result shows one state of the suite. The mutex is held
// throughout, which makes other threads using this object wait on a large suite.
PropertyListDictionary UserDefaults::dictionaryRepresentation() const {
    PropertyListDictionary result;
    std::lock_guard lock(mutex_);
    if (!usable_) return result;
    Statement select(db_, kSelectAllSql);
    while (select.step()) {
        // A row that does not parse is skipped without a word, so the result may have fewer keys
        // than the table.
        if (std::optional<PropertyListValue> value = decodeValue(select.blob(1))) {
            result.emplace(select.text(0), std::move(*value));
        }
    }
    // The loop also ends when a step fails. The rows read so far are still returned, and
    // readProblem() then tells that the dictionary may be incomplete.
    if (!select.done()) readFailed(select.resultText());
    return result;
}

}  // namespace platform
