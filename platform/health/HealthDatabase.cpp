#include "platform/health/HealthDatabase.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <system_error>
#include <thread>

#include "platform/defaults/UserDefaults.h"

namespace platform {

namespace {

constexpr const char* kFolderName = "Health";
constexpr const char* kFileName = "health.sqlite";
// Any plain suite name: only the folder the defaults layer would put it in is used.
constexpr const char* kProbeSuiteName = "health";
constexpr int kBusyTimeoutMilliseconds = 5000;

constexpr const char* kCreateSql[] = {
    ("CREATE TABLE IF NOT EXISTS samples (id INTEGER PRIMARY KEY, uuid TEXT NOT NULL UNIQUE, "
     "type TEXT NOT NULL, start REAL NOT NULL, end REAL NOT NULL, value REAL NOT NULL, "
     "source_name TEXT NOT NULL, source_bundle TEXT NOT NULL)"),
    "CREATE INDEX IF NOT EXISTS samples_by_start ON samples (type, start)",
    ("CREATE TABLE IF NOT EXISTS authorization (type TEXT PRIMARY KEY NOT NULL, "
     "status INTEGER NOT NULL)"),
};
// One probe per table: a table of ours with other columns fails to prepare.
constexpr const char* kLayoutSql[] = {
    "SELECT id, uuid, type, start, end, value, source_name, source_bundle FROM samples LIMIT 0",
    "SELECT type, status FROM authorization LIMIT 0",
};
constexpr const char* kInsertSql =
    "INSERT INTO samples (uuid, type, start, end, value, source_name, source_bundle) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr const char* kOwnerSql = "SELECT source_bundle FROM samples WHERE uuid = ?1";
constexpr const char* kDeleteSql = "DELETE FROM samples WHERE uuid = ?1";
constexpr const char* kSelectStatusSql =
    "SELECT status, typeof(status) FROM authorization WHERE type = ?1";
constexpr const char* kUpsertStatusSql =
    "INSERT INTO authorization (type, status) VALUES (?1, ?2) "
    "ON CONFLICT (type) DO UPDATE SET status = excluded.status";

// A prepared statement that is always finalised.
class Statement {
  public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        rc_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return rc_ == SQLITE_OK || rc_ == SQLITE_ROW || rc_ == SQLITE_DONE; }
    bool done() const { return rc_ == SQLITE_DONE; }
    std::string errorText() const { return sqlite3_errmsg(db_); }

    void bind(int index, const std::string& text) {
        if (ok()) {
            rc_ = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                    SQLITE_TRANSIENT);
        }
    }
    void bind(int index, double value) {
        if (ok()) rc_ = sqlite3_bind_double(statement_, index, value);
    }
    void bind(int index, std::int64_t value) {
        if (ok()) rc_ = sqlite3_bind_int64(statement_, index, value);
    }
    bool step() {
        if (!ok()) return false;
        rc_ = sqlite3_step(statement_);
        return rc_ == SQLITE_ROW;
    }
    int type(int column) const { return sqlite3_column_type(statement_, column); }
    bool isNumber(int column) const {
        return type(column) == SQLITE_FLOAT || type(column) == SQLITE_INTEGER;
    }
    double real(int column) const { return sqlite3_column_double(statement_, column); }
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

// The WHERE clause of a type and an optional predicate: ?1 the type, ?2 and ?3 its ends.
std::string whereClause(const std::optional<HKSamplePredicate>& predicate) {
    std::string clause = " WHERE type = ?1";
    if (predicate) clause += " AND end >= ?2 AND start < ?3";
    return clause;
}

void bindWhere(Statement& statement, const HKQuantityType& type,
               const std::optional<HKSamplePredicate>& predicate) {
    statement.bind(1, type.identifier());
    if (predicate) {
        statement.bind(2, predicate->startDate.timeIntervalSinceReferenceDate());
        statement.bind(3, predicate->endDate.timeIntervalSinceReferenceDate());
    }
}

bool isFinite(Date date) { return std::isfinite(date.timeIntervalSinceReferenceDate()); }

}  // namespace

std::filesystem::path HealthDatabase::defaultPath() {
    std::optional<std::filesystem::path> suite = UserDefaults::pathForSuite(kProbeSuiteName);
    if (!suite || suite->empty()) return {};
    return suite->parent_path().parent_path() / kFolderName / kFileName;
}

HealthDatabase::HealthDatabase(std::filesystem::path path) : path_(std::move(path)) { open(); }

HealthDatabase::~HealthDatabase() { sqlite3_close(db_); }

void HealthDatabase::open() {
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
    // Another process creating the file at the same moment makes the set-up busy: retry.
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
                        problem = {SQLITE_ERROR, "not a health database: " + layout.errorText()};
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

std::vector<HKQuantitySample> HealthDatabase::samples(
    const HKQuantityType& type, const std::optional<HKSamplePredicate>& predicate,
    std::size_t limit, std::optional<bool> startAscending, std::vector<std::string>* errors) const {
    std::vector<HKQuantitySample> result;
    if (problem_) {
        if (errors) errors->push_back(*problem_);
        return result;
    }
    std::string sql =
        "SELECT id, uuid, start, end, value, source_name, source_bundle FROM samples" +
        whereClause(predicate) + " ORDER BY ";
    if (startAscending) sql += *startAscending ? "start ASC, " : "start DESC, ";
    sql += "id ASC";
    if (limit != 0) sql += " LIMIT " + std::to_string(limit);

    std::lock_guard lock(mutex_);
    Statement select(db_, sql);
    bindWhere(select, type, predicate);
    while (select.step()) {
        const bool readable = select.type(1) == SQLITE_TEXT && select.isNumber(2) &&
                              select.isNumber(3) && select.isNumber(4) &&
                              select.type(5) == SQLITE_TEXT && select.type(6) == SQLITE_TEXT;
        if (!readable) {
            if (errors) {
                errors->push_back("sample " + std::to_string(select.integer(0)) + " of " +
                                  path_.string() + " cannot be read: a field has the wrong type");
            }
            continue;
        }
        result.emplace_back(select.text(1), type,
                            HKQuantity(HKUnit::gramUnit(HKMetricPrefix::kilo), select.real(4)),
                            Date(select.real(2)), Date(select.real(3)),
                            HKSourceRevision{HKSource{select.text(5), select.text(6)}});
    }
    if (!select.done() && errors) {
        errors->push_back("cannot read " + path_.string() + ": " + select.errorText());
    }
    return result;
}

std::optional<double> HealthDatabase::maximum(const HKQuantityType& type,
                                              const std::optional<HKSamplePredicate>& predicate,
                                              std::string* error) const {
    if (problem_) {
        if (error) *error = *problem_;
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT max(value) FROM samples" + whereClause(predicate) +
                              " AND typeof(value) IN ('real', 'integer')");
    bindWhere(select, type, predicate);
    if (select.step()) {
        if (select.type(0) == SQLITE_NULL) return std::nullopt;
        return select.real(0);
    }
    if (error) *error = "cannot read " + path_.string() + ": " + select.errorText();
    return std::nullopt;
}

bool HealthDatabase::insert(const std::vector<HKQuantitySample>& samples, std::string* error) {
    if (problem_) {
        if (error) *error = *problem_;
        return false;
    }
    const HKUnit kilograms = HKUnit::gramUnit(HKMetricPrefix::kilo);
    for (const auto& sample : samples) {
        const double value = sample.quantity().doubleValue(kilograms);
        if (!isFinite(sample.startDate()) || !isFinite(sample.endDate()) || !std::isfinite(value) ||
            sample.endDate() < sample.startDate()) {
            if (error)
                *error =
                    "a sample needs finite dates, an end not before its start and a finite value";
            return false;
        }
    }
    std::lock_guard lock(mutex_);
    return inTransaction(db_, path_, error, [&](std::string* reason) {
        for (const auto& sample : samples) {
            Statement insert(db_, kInsertSql);
            insert.bind(1, sample.uuid());
            insert.bind(2, sample.quantityType().identifier());
            insert.bind(3, sample.startDate().timeIntervalSinceReferenceDate());
            insert.bind(4, sample.endDate().timeIntervalSinceReferenceDate());
            insert.bind(5, sample.quantity().doubleValue(kilograms));
            insert.bind(6, sample.sourceRevision().source.name);
            insert.bind(7, sample.sourceRevision().source.bundleIdentifier);
            if (!run(insert, reason)) return false;
        }
        return true;
    });
}

HealthDatabase::RemoveOutcome HealthDatabase::remove(const std::string& uuid,
                                                     const std::string& ownerBundleIdentifier,
                                                     std::string* error) {
    if (problem_) {
        if (error) *error = *problem_;
        return RemoveOutcome::failed;
    }
    std::lock_guard lock(mutex_);
    RemoveOutcome outcome = RemoveOutcome::removed;
    const bool written = inTransaction(db_, path_, error, [&](std::string* reason) {
        {
            Statement owner(db_, kOwnerSql);
            owner.bind(1, uuid);
            if (!owner.step()) {
                if (!owner.done()) {
                    *reason = owner.errorText();
                    return false;
                }
                outcome = RemoveOutcome::notFound;
                return true;
            }
            if (owner.text(0) != ownerBundleIdentifier) {
                outcome = RemoveOutcome::notOwned;
                return true;
            }
        }
        Statement remove(db_, kDeleteSql);
        remove.bind(1, uuid);
        return run(remove, reason);
    });
    return written ? outcome : RemoveOutcome::failed;
}

std::optional<HKAuthorizationStatus> HealthDatabase::authorizationStatus(const HKQuantityType& type,
                                                                         std::string* error) const {
    if (problem_) {
        if (error) *error = *problem_;
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    Statement select(db_, kSelectStatusSql);
    select.bind(1, type.identifier());
    if (select.step()) {
        const std::int64_t raw = select.integer(0);
        if (select.text(1) != "integer" || raw < 0 ||
            raw > static_cast<std::int64_t>(HKAuthorizationStatus::sharingAuthorized)) {
            if (error) {
                *error = "the stored authorisation of " + type.identifier() + " in " +
                         path_.string() + " is not one of ours";
            }
            return std::nullopt;
        }
        return static_cast<HKAuthorizationStatus>(raw);
    }
    if (!select.done() && error)
        *error = "cannot read " + path_.string() + ": " + select.errorText();
    return std::nullopt;
}

bool HealthDatabase::setAuthorizationStatus(const HKQuantityType& type,
                                            HKAuthorizationStatus status, std::string* error) {
    if (problem_) {
        if (error) *error = *problem_;
        return false;
    }
    std::lock_guard lock(mutex_);
    return inTransaction(db_, path_, error, [&](std::string* reason) {
        Statement upsert(db_, kUpsertStatusSql);
        upsert.bind(1, type.identifier());
        upsert.bind(2, static_cast<std::int64_t>(status));
        return run(upsert, reason);
    });
}

}  // namespace platform
