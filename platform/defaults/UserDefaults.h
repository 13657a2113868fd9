#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/coding/PropertyList.h"
#include "platform/core/Data.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// A key-value store of property-list values, shared by every process that opens the same
// suite. A suite is one SQLite database in the Preferences folder of the data folder (see
// DataFolder.h); each key is one row, so writers of different keys never lose each other's
// values, and each write is one transaction, so a crash leaves a key with its old or its
// new value.
//
// Every read goes to the database: objects over one suite, in this process or another,
// see each other's writes at once. An object may be used from any thread. An object
// must not be carried across fork(); the child opens its own (sharedSuite() does).
class UserDefaults {
  public:
    // The name of the process's own domain, which backs standard() and which suite() refuses.
    static constexpr const char* kStandardSuiteName = "standard";

    // The process's own defaults; the same object on every call while the data folder stays put.
    static std::shared_ptr<UserDefaults> standard();
    // A new object over the suite of that name. Null for an empty name, for the process's
    // own domain, and for a name too long to be a file name. Any other text is escaped
    // into a file name that stays in the Preferences folder. Never throws; a suite that
    // cannot be opened gives an object that is not usable.
    static std::shared_ptr<UserDefaults> suite(const std::string& suiteName);
    // One object over the suite of that name per process, made on first use: every caller,
    // on any thread, shares its connection. A new object when the data folder has moved, and
    // in the child of a fork() (which leaves its parent's connections alone). Closed when the
    // process exits (reads are then empty, writes refused), so the write-ahead log is folded
    // into the file as by any last connection. Null where suite() gives null.
    static std::shared_ptr<UserDefaults> sharedSuite(const std::string& suiteName);
    // The database file suite(suiteName) would open now (it follows the data folder), without
    // opening it; none where suite() gives null.
    static std::optional<std::filesystem::path> pathForSuite(const std::string& suiteName);

    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The stored value, or none when the key is unset or its stored bytes do not parse.
    std::optional<PropertyListValue> object(const std::string& key) const;
    // Only a stored data value; any other type reads as none.
    std::optional<Data> data(const std::string& key) const;
    // data() of each key, in the order given, all read in one read transaction: one
    // consistent state of the suite, even while other processes write.
    std::vector<std::optional<Data>> dataValues(const std::vector<std::string>& keys) const;
    // A stored text, or a number as text (see looseString); other types read as none.
    std::optional<std::string> string(const std::string& key) const;
    std::optional<PropertyListArray> array(const std::string& key) const;
    std::optional<PropertyListDictionary> dictionary(const std::string& key) const;
    // The loose getters: 0, 0.0 or false when absent or unconvertible (see ValueConversion.h).
    std::int64_t integer(const std::string& key) const;
    double doubleValue(const std::string& key) const;
    bool boolValue(const std::string& key) const;
    // The exact conversions (see ValueConversion.h): none when absent or not exact.
    std::optional<std::int64_t> exactInteger(const std::string& key) const;
    std::optional<double> exactDouble(const std::string& key) const;
    std::optional<bool> exactBool(const std::string& key) const;

    // Stores the value under the key in one transaction; no value removes the key.
    // A failure (an unusable suite, a full disk) leaves the stored value as it was and is
    // written to standard error.
    void set(const std::optional<PropertyListValue>& value, const std::string& key);
    void removeObject(const std::string& key);
    // Stores the value (none removes the key) only if the key still holds `expected` (none:
    // the key is unset), checked and written in one transaction, so a write another object
    // or process made since `expected` was read is never lost. A stored value whose bytes do
    // not parse equals nothing. True when written; false when the value differs or on the
    // failures of set(), which leave the stored value as it was.
    bool setIfUnchanged(const std::optional<PropertyListValue>& value, const std::string& key,
                        const std::optional<PropertyListValue>& expected);
    // Stores every value under its key (none removes the key) in one transaction: all of them,
    // or on a failure none, with the stored values left as they were and the failure written
    // to standard error. True when written.
    bool setValues(
        const std::vector<std::pair<std::string, std::optional<PropertyListValue>>>& values);
    // setValues() only if every key of `expected` still holds its value there (none: unset),
    // checked and written in one transaction. True when written; false when a value differs
    // or on the failures of setValues(), which leave the stored values as they were.
    bool setValuesIfUnchanged(
        const std::vector<std::pair<std::string, std::optional<PropertyListValue>>>& values,
        const std::vector<std::pair<std::string, std::optional<PropertyListValue>>>& expected);
    // Every key whose stored bytes parse, with its value.
    PropertyListDictionary dictionaryRepresentation() const;

    // False when the suite could not be opened as a database (a file of other bytes, a folder
    // that cannot be created): reads are empty, writes are refused, and the file is left as it is.
    bool isUsable() const;
    // Why reads of this object may have missed stored values: the reason the suite could not
    // be opened, or the last read that failed (a damaged page, an I/O error). None while
    // every read has worked, so an absent value then means that nothing is stored. Reads
    // keep answering as before (none); this tells "could not read" from "nothing stored".
    std::optional<std::string> readProblem() const;
    // True when the suite could be opened for reading only (its folder or file is not
    // writable, a read-only file system, a full disk): reads work, and every write is refused with
    // a message on standard error.
    bool isReadOnly() const;
    // The database file of this suite.
    const std::filesystem::path& path() const { return path_; }

  private:
    explicit UserDefaults(std::filesystem::path path);
    void open();
    // Ends the connection: later reads are empty with the reason, writes are refused.
    void close(const std::string& reason);
    static void closeSharedSuitesAtExit();

    // With mutex_ held: keeps the reason for readProblem() and logs it.
    void readFailed(const std::string& reason) const;
    std::optional<Data> storedBytes(const std::string& key) const;
    // With mutex_ held.
    std::optional<Data> readStoredBytes(const std::string& key) const;
    bool write(const std::optional<Data>& bytes, const std::string& key,
               const std::optional<PropertyListValue>* expected = nullptr);
    bool writeAll(const std::vector<std::pair<std::string, std::optional<Data>>>& rows,
                  const std::vector<std::pair<std::string, std::optional<PropertyListValue>>>*
                      expected = nullptr);

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    // The read statement, prepared once per connection: reads are the hot path.
    mutable sqlite3_stmt* select_ = nullptr;
    // BEGIN and COMMIT of the reads of several keys, prepared once too.
    mutable sqlite3_stmt* begin_ = nullptr;
    mutable sqlite3_stmt* commit_ = nullptr;
    bool usable_ = false;
    bool readOnly_ = false;
    // Why the suite could not be opened, for the writes it refuses.
    std::string unusableReason_ = "not a database file";
    // Why the suite could not be opened, or the last read that failed.
    mutable std::optional<std::string> problem_;
};

}  // namespace platform
