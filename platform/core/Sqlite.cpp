#include "platform/core/Sqlite.h"

#include <sqlite3.h>

#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/core/DataFolder.h"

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

std::optional<std::string> openStore(const std::filesystem::path& path, sqlite3** db,
                                     std::string_view kind, std::span<const char* const> layoutSql,
                                     std::span<const char* const> createSql) {
    *db = nullptr;
    if (path.empty()) {
        const std::string variable = appNames().variable;
        return "no data folder: neither " + (variable.empty() ? "its variable" : variable) +
               " nor HOME is set";
    }
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return "cannot create the folder of " + path.string() + ": " + error.message();
    int rc =
        sqlite3_open_v2(path.c_str(), db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](const std::string& reason) {
        sqlite3_close(*db);
        *db = nullptr;
        return "cannot use " + path.string() + " (" + reason +
               "); nothing is read from it or written to it, and the file is left as it is";
    };
    if (rc != SQLITE_OK) return fail(describe(rc));
    configure(*db);

    // Decide without writing whether the file is ours (or empty), and only then set it up.
    // Another process creating the file at the same moment makes the set-up busy: retry.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMilliseconds);
    for (;;) {
        std::optional<std::pair<int, std::string>> problem;
        {
            Statement check(*db, "PRAGMA quick_check");
            const bool sound = check.step() && check.text(0) == "ok" && !check.step() && check.ok();
            if (!sound) {
                const int code = sqlite3_errcode(*db);
                problem = {code, check.ok() ? "the integrity check fails" : describe(code)};
            }
        }
        if (!problem) {
            bool empty = false;
            {
                Statement count(*db, "SELECT count(*) FROM sqlite_schema");
                if (!count.step()) {
                    problem = {sqlite3_errcode(*db), describe(sqlite3_errcode(*db))};
                } else {
                    empty = count.integer(0) == 0;
                }
            }
            if (!problem && !empty) {
                for (const char* probe : layoutSql) {
                    Statement layout(*db, probe);
                    if (!layout.ok()) {
                        problem = {SQLITE_ERROR, "not a " + std::string(kind) +
                                                     " database: " + layout.errorText()};
                        break;
                    }
                }
            }
        }
        if (!problem) {
            for (const char* sql : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL"}) {
                if (int code = execute(*db, sql); code != SQLITE_OK) {
                    problem = {code, describe(code)};
                    break;
                }
            }
        }
        if (!problem) {
            for (const char* sql : createSql) {
                if (int code = execute(*db, sql); code != SQLITE_OK) {
                    problem = {code, describe(code)};
                    break;
                }
            }
        }
        if (!problem) return std::nullopt;
        if (!transient(problem->first) || std::chrono::steady_clock::now() >= deadline) {
            return fail(problem->second);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace platform::sqlite
