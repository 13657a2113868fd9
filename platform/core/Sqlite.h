#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/Data.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::sqlite {

// A prepared statement that is always finalised. The first failure (prepare, bind or step)
// sticks: later binds and steps do nothing, and resultCode() keeps the failing code.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql);
    Statement(sqlite3* db, const std::string& sql) : Statement(db, sql.c_str()) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const;
    bool done() const;
    int resultCode() const { return rc_; }
    // The connection's message for its last failure.
    std::string errorText() const;
    // The generic text of resultCode().
    std::string resultText() const;

    void bind(int index, const std::string& text);
    void bind(int index, double value);
    void bind(int index, std::int64_t value);
    // A zero-length blob is still a blob, never NULL.
    void bindBlob(int index, const Data& bytes);
    // True while a row is available.
    bool step();

    int type(int column) const;
    bool isNumber(int column) const;
    double real(int column) const;
    std::int64_t integer(int column) const;
    // Empty for NULL.
    std::string text(int column) const;
    Data blob(int column) const;

  private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    int rc_;
};

// Runs SQL without results; the result code.
int execute(sqlite3* db, const char* sql);
// Another connection holds a lock: trying again may succeed.
bool transient(int rc);
// The file is not a database, or its pages are damaged.
bool unreadableAsDatabase(int rc);
// The text of a failure, with "not a database file" for a file that is not one.
std::string describe(int rc);

// Applies the busy timeout every database of ours waits for another process's lock with,
// and turns on extended result codes.
void configure(sqlite3* db);
constexpr int kBusyTimeoutMilliseconds = 5000;

// BEGIN IMMEDIATE on construction; rolled back on destruction unless committed, so any
// failure on the way leaves the old rows.
class Transaction {
  public:
    explicit Transaction(sqlite3* db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The result code of BEGIN IMMEDIATE.
    int beginResult() const { return begin_; }
    // The result code of COMMIT.
    int commit();

  private:
    sqlite3* db_;
    int begin_;
};

// Runs body inside one transaction. On a failure sets *error (when given) to
// "cannot write PATH: REASON" and returns false; body reports its reason in its argument.
bool inTransaction(sqlite3* db, const std::filesystem::path& path, std::string* error,
                   const std::function<bool(std::string*)>& body);
// Steps a statement without results to its end; false with *reason set on a failure.
bool run(Statement& statement, std::string* reason);

// Opens the database file of a store at `path`, creating its folder. Without writing it
// decides whether the file is empty or ours (each of `layoutSql` prepares); only then it
// switches to WAL and runs `createSql`. A lock held by a process setting up the same file
// is waited for. Returns the problem that makes the file unusable (the file is then left as
// it is and *db is null), or none with *db open. `kind` names the store in the problem
// ("health": "not a health database").
//
// With `readOnly` given, an existing store that cannot be written (a read-only folder or
// file, a full disk) is opened for reading only and *readOnly says so; writes on it then
// fail with SQLITE_READONLY. Without it such a store is a problem.
std::optional<std::string> openStore(const std::filesystem::path& path, sqlite3** db,
                                     std::string_view kind, std::span<const char* const> layoutSql,
                                     std::span<const char* const> createSql,
                                     bool* readOnly = nullptr);
// The problem of a store whose path is empty because there is no data folder.
std::string noDataFolderReason();

}  // namespace platform::sqlite
