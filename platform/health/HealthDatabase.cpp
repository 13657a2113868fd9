/*
 * Stores quantity samples and per-type authorisation statuses in one SQLite file and reads them
 * back. The constructor opens the file and keeps any reason it is unusable in problem_, which the
 * read and write methods test before they touch the connection. They then hold mutex_ while they
 * use the single connection, with statements prepared afresh in each call. Writes go through
 * inTransaction, whose lambda reports success by its return value and a failure's cause through
 * `reason`. Amounts are converted to kilograms on the way in and labelled as kilograms on the way
 * out.
 */
#include "platform/health/HealthDatabase.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>

#include "platform/core/Sqlite.h"
#include "platform/defaults/UserDefaults.h"

namespace platform {

namespace {

using sqlite::inTransaction;
using sqlite::run;
using sqlite::Statement;

constexpr const char* kFolderName = "Health";
constexpr const char* kFileName = "health.sqlite";
// Any plain suite name: only the folder the defaults layer would put it in is used.
constexpr const char* kProbeSuiteName = "health";

// SQLite assigns `id` on insert, above the largest one present, which is why ordering by it gives
// saving order. The UNIQUE constraint makes a second sample with the same uuid fail.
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
// The seven positions must stay in step with the bind calls in insert().
constexpr const char* kInsertSql =
    "INSERT INTO samples (uuid, type, start, end, value, source_name, source_bundle) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr const char* kOwnerSql = "SELECT source_bundle FROM samples WHERE uuid = ?1";
constexpr const char* kDeleteSql = "DELETE FROM samples WHERE uuid = ?1";
// typeof() is fetched beside the value because a column's declared type does not stop SQLite from
// holding text there.
constexpr const char* kSelectStatusSql =
    "SELECT status, typeof(status) FROM authorization WHERE type = ?1";
constexpr const char* kUpsertStatusSql =
    "INSERT INTO authorization (type, status) VALUES (?1, ?2) "
    "ON CONFLICT (type) DO UPDATE SET status = excluded.status";

// The WHERE clause of a type and an optional predicate: ?1 the type, ?2 and ?3 its ends.
std::string whereClause(const std::optional<HKSamplePredicate>& predicate) {
    // The test is for overlap, with the far end left out. For a predicate from 100 to 200, a
    // sample from 50 to 100 matches, while one that starts at 200 does not.
    std::string clause = " WHERE type = ?1";
    if (predicate) clause += " AND end >= ?2 AND start < ?3";
    return clause;
}

// Takes the same predicate as whereClause(), since ?2 and ?3 exist only when there is one. An
// unbound parameter is NULL in SQLite, and a comparison with NULL matches no row.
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

// Closing a null connection is a no-op in SQLite, so an open that left db_ null needs no special
// case.
HealthDatabase::~HealthDatabase() { sqlite3_close(db_); }

// Runs from the constructor, before another thread can hold the object, and so takes no lock.
void HealthDatabase::open() {
    // A store that cannot be written is still read; its writes then fail with their reason.
    bool readOnly = false;
    problem_ = sqlite::openStore(path_, &db_, "health", kLayoutSql, kCreateSql, &readOnly);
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
    // Equal start dates fall back to ascending id in both directions, which keeps the order
    // repeatable: ids 1, 2 and 3 with starts 5, 5 and 9 come out descending as 3, 1, 2.
    if (startAscending) sql += *startAscending ? "start ASC, " : "start DESC, ";
    sql += "id ASC";
    // SQLite applies the limit before the loop drops unreadable rows, so a limit of 10 with one
    // bad row among them yields 9 samples.
    if (limit != 0) sql += " LIMIT " + std::to_string(limit);

    std::lock_guard lock(mutex_);
    Statement select(db_, sql);
    bindWhere(select, type, predicate);
    while (select.step()) {
        // Column types in SQLite are preferences, so each field's actual type is checked before it
        // is used. The indexes follow the SELECT list above, with id at 0.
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
    // step() returns false both at the end and on an error, and done() tells the two apart. Rows
    // read before an error are still returned.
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
    // SQLite sorts text and blobs above numbers, so without the typeof() filter a single text
    // value would win max().
    Statement select(db_, "SELECT max(value) FROM samples" + whereClause(predicate) +
                              " AND typeof(value) IN ('real', 'integer')");
    bindWhere(select, type, predicate);
    if (select.step()) {
        // An aggregate yields one row even when nothing matches, and its value is then NULL. That
        // is an ordinary empty answer, so *error stays untouched.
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
    // The whole batch is checked before the lock and the transaction, so one bad sample means
    // nothing is written. The finite tests are needed beside the order test because a comparison
    // with NaN is false. Equal start and end dates are allowed.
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
            // samples() and maximum() read this column as kilograms, whatever unit the sample was
            // made with.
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
    // The lambda overwrites this when it finds no row or another owner. Both are answers, not
    // failures, so it returns true for them.
    RemoveOutcome outcome = RemoveOutcome::removed;
    // The owner check and the delete share one transaction, so another process cannot change the
    // row between them.
    const bool written = inTransaction(db_, path_, error, [&](std::string* reason) {
        {
            // The inner block ends this statement's life before the delete is prepared.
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
    // The outcome counts only if the transaction succeeded; a delete that did not go through must
    // not be reported as removed.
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
        // Both tests come before the cast, so no number outside the range becomes a status. An
        // enumerator above sharingAuthorized would be refused here until the bound is raised.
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
    // With no row stored, none is returned and *error is left alone, so a caller that clears it
    // first can tell this from a failure.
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
        // The enumerator's number is what the file keeps, so renumbering the enum would change the
        // meaning of rows already stored.
        upsert.bind(2, static_cast<std::int64_t>(status));
        return run(upsert, reason);
    });
}

}  // namespace platform
