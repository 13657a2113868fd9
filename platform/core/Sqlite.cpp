#include "platform/core/Sqlite.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/core/DataFolder.h"
#include "platform/core/PercentEncoding.h"

namespace platform::sqlite {

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
}

Statement::~Statement() { sqlite3_finalize(statement_); }

bool Statement::ok() const { return rc_ == SQLITE_OK || rc_ == SQLITE_ROW || rc_ == SQLITE_DONE; }

bool Statement::done() const { return rc_ == SQLITE_DONE; }

std::string Statement::errorText() const { return sqlite3_errmsg(db_); }

std::string Statement::resultText() const { return sqlite3_errstr(rc_); }

void Statement::bind(int index, const std::string& text) {
    if (ok()) {
        rc_ = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT);
    }
}

void Statement::bind(int index, double value) {
    if (ok()) rc_ = sqlite3_bind_double(statement_, index, value);
}

void Statement::bind(int index, std::int64_t value) {
    if (ok()) rc_ = sqlite3_bind_int64(statement_, index, value);
}

void Statement::bindBlob(int index, const Data& bytes) {
    if (ok()) {
        rc_ = sqlite3_bind_blob(statement_, index,
                                bytes.empty() ? static_cast<const void*>("") : bytes.data(),
                                static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
}

bool Statement::step() {
    if (!ok()) return false;
    rc_ = sqlite3_step(statement_);
    return rc_ == SQLITE_ROW;
}

int Statement::type(int column) const { return sqlite3_column_type(statement_, column); }

bool Statement::isNumber(int column) const {
    return type(column) == SQLITE_FLOAT || type(column) == SQLITE_INTEGER;
}

double Statement::real(int column) const { return sqlite3_column_double(statement_, column); }

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::text(int column) const {
    auto bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return bytes ? std::string(bytes,
                               static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                 : std::string();
}

Data Statement::blob(int column) const {
    const void* bytes = sqlite3_column_blob(statement_, column);
    const int count = sqlite3_column_bytes(statement_, column);
    return bytes ? Data(bytes, static_cast<std::size_t>(count)) : Data();
}

int execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

bool transient(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool unreadableAsDatabase(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string describe(int rc) {
    if (unreadableAsDatabase(rc)) return "not a database file";
    return sqlite3_errstr(rc);
}

void configure(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
}

Transaction::Transaction(sqlite3* db) : db_(db), begin_(execute(db, "BEGIN IMMEDIATE")) {}

Transaction::~Transaction() {
    // A failed COMMIT may leave the transaction open; ending it keeps the old rows.
    if (!sqlite3_get_autocommit(db_)) execute(db_, "ROLLBACK");
}

int Transaction::commit() { return execute(db_, "COMMIT"); }

bool inTransaction(sqlite3* db, const std::filesystem::path& path, std::string* error,
                   const std::function<bool(std::string*)>& body) {
    auto failed = [&](const std::string& reason) {
        if (error) *error = "cannot write " + path.string() + ": " + reason;
        return false;
    };
    Transaction transaction(db);
    if (int rc = transaction.beginResult(); rc != SQLITE_OK) return failed(describe(rc));
    std::string reason;
    if (!body(&reason)) return failed(reason);
    if (int rc = transaction.commit(); rc != SQLITE_OK) return failed(describe(rc));
    return true;
}

bool run(Statement& statement, std::string* reason) {
    statement.step();
    if (statement.done()) return true;
    *reason = statement.errorText();
    return false;
}

namespace {

struct Problem {
    int code;
    std::string reason;
};

// Decides, without writing, whether the file may be used: it is empty (`empty`), or every
// probe of `layoutSql` prepares. Statements are scoped: an unfinished one would hold its read
// transaction open.
std::optional<Problem> inspect(sqlite3* db, std::string_view kind,
                               std::span<const char* const> layoutSql, bool& empty) {
    {
        Statement check(db, "PRAGMA quick_check");
        const bool sound = check.step() && check.text(0) == "ok" && !check.step() && check.ok();
        if (!sound) {
            const int code = check.ok() ? SQLITE_CORRUPT : check.resultCode();
            return Problem{code, check.ok() ? "the integrity check fails" : describe(code)};
        }
    }
    {
        Statement count(db, "SELECT count(*) FROM sqlite_schema");
        if (!count.step()) return Problem{count.resultCode(), describe(count.resultCode())};
        empty = count.integer(0) == 0;
    }
    if (empty) return std::nullopt;
    for (const char* probe : layoutSql) {
        Statement layout(db, probe);
        // A database with other tables, or a table of ours with other columns, is someone else's.
        if (!layout.ok()) {
            return Problem{SQLITE_ERROR,
                           "not a " + std::string(kind) + " database: " + layout.errorText()};
        }
    }
    return std::nullopt;
}

// The file as an SQLite URI: the characters a URI gives a meaning are escaped.
std::string fileUri(const std::filesystem::path& path, const char* query) {
    constexpr auto plain = [](unsigned char c) {
        return c != '%' && c != '?' && c != '#' && c >= 0x20;
    };
    return "file:" + addingPercentEncoding(path.string(), plain) + "?" + query;
}

// Commits in a write-ahead log beside the file, which a reader that ignores the log misses.
bool holdsLoggedCommits(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path.string() + "-wal", error);
    return !error && size > 0;
}

// Opens an existing store for reading only. In place while its shared-memory index can be
// used; else as a file nobody changes, which is right only while no log holds commits.
std::optional<std::string> openReadOnly(const std::filesystem::path& path, sqlite3** db,
                                        std::string_view kind,
                                        std::span<const char* const> layoutSql) {
    std::string reason = "the file is not writable and cannot be read";
    for (const char* query : {"mode=ro", "immutable=1"}) {
        if (std::string_view(query) == "immutable=1" && holdsLoggedCommits(path)) break;
        const std::string uri = fileUri(path, query);
        int rc = sqlite3_open_v2(
            uri.c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            configure(*db);
            bool empty = true;
            auto problem = inspect(*db, kind, layoutSql, empty);
            if (!problem && !empty) return std::nullopt;
            if (problem && (unreadableAsDatabase(problem->code) || problem->code == SQLITE_ERROR))
                reason = problem->reason;
        }
        sqlite3_close(*db);
        *db = nullptr;
    }
    return reason;
}

// Failures of a file or folder this process may read but not write, or of a disk that
// takes nothing more: the store may still be read.
bool mayStillBeRead(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM ||
           primary == SQLITE_IOERR || primary == SQLITE_FULL;
}

}  // namespace

std::string noDataFolderReason() {
    const std::string variable = appNames().variable;
    return variable.empty() ? "no data folder: the program has named none"
                            : "no data folder: neither " + variable + " nor HOME is set";
}

std::optional<std::string> openStore(const std::filesystem::path& path, sqlite3** db,
                                     std::string_view kind, std::span<const char* const> layoutSql,
                                     std::span<const char* const> createSql, bool* readOnly) {
    *db = nullptr;
    if (readOnly) *readOnly = false;
    if (path.empty()) return noDataFolderReason();
    auto fail = [&](std::string reason) {
        // The system's reason where a system call failed ("disk I/O error (No space left)").
        if (const int number = *db ? sqlite3_system_errno(*db) : 0; number != 0)
            reason += std::string(" (") + std::strerror(number) + ")";
        sqlite3_close(*db);
        *db = nullptr;
        return "cannot use " + path.string() + " (" + reason +
               "); nothing is read from it or written to it, and the file is left as it is";
    };
    // Falls back to reading only, where the caller takes that.
    auto readInstead = [&](const std::string& reason) -> std::optional<std::string> {
        sqlite3_close(*db);
        *db = nullptr;
        if (!readOnly) return fail(reason);
        std::error_code missing;
        if (!std::filesystem::exists(path, missing)) return fail(reason);
        if (auto problem = openReadOnly(path, db, kind, layoutSql)) return fail(*problem);
        *readOnly = true;
        return std::nullopt;
    };
    if (const std::error_code error = makePrivateFolders(path.parent_path()))
        return readInstead("cannot create its folder: " + error.message());
    // Best effort: where the file cannot be made, SQLite's open gives the reason.
    createPrivateFile(path);
    int rc =
        sqlite3_open_v2(path.c_str(), db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (mayStillBeRead(rc)) return readInstead(describe(rc));
        return fail(describe(rc));
    }
    // SQLite opens a file it may not write for reading without saying so.
    if (sqlite3_db_readonly(*db, "main") == 1) return readInstead("the file is not writable");
    configure(*db);

    // Decide without writing whether the file is ours (or empty), and only then set it up.
    // Another process creating the file at the same moment makes the set-up busy: retry.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMilliseconds);
    for (;;) {
        bool empty = false;
        std::optional<Problem> problem = inspect(*db, kind, layoutSql, empty);
        // Only now may anything be written. WAL lets readers and the one writer proceed at
        // once; NORMAL sync keeps every commit atomic across a crash of the process (a power
        // loss may drop the last commits, never half of one).
        if (!problem) {
            for (const char* sql : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL"}) {
                if (int code = execute(*db, sql); code != SQLITE_OK) {
                    problem = Problem{code, describe(code)};
                    break;
                }
            }
        }
        if (!problem) {
            for (const char* sql : createSql) {
                if (int code = execute(*db, sql); code != SQLITE_OK) {
                    problem = Problem{code, describe(code)};
                    break;
                }
            }
        }
        if (!problem) return std::nullopt;
        if (transient(problem->code) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (mayStillBeRead(problem->code)) return readInstead(problem->reason);
        return fail(problem->reason);
    }
}

}  // namespace platform::sqlite
