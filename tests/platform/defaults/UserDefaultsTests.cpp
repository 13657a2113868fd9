/*
 * Tests UserDefaults within a single process: value types, removal, batches, file naming, choice
 * of the data folder, damaged files and use from many threads. The fixture puts each test in a
 * data folder of its own, so files from one test cannot show up in another. Where the interface
 * hides something, RawDatabase opens the same SQLite file beside it to count rows, plant broken
 * ones or install a trigger. CapturedLog takes the place of the log sink for as long as it lives,
 * so tests create it just before the step whose messages they check.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/DataFolder.h"
#include "platform/core/SystemLog.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/ScopedEnvironment.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector, so
// comparing with earlier contents also notices a file that has vanished.
std::vector<char> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is closed on return, so the bytes are in the file before the caller opens it as a
// suite.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Direct access to a suite's database, for what the interface cannot show.
class RawDatabase {
  public:
    // sqlite3_open creates a database that does not exist yet, which the test with the foreign
    // table relies on.
    explicit RawDatabase(const fs::path& path) { sqlite3_open(path.c_str(), &db_); }
    ~RawDatabase() { sqlite3_close(db_); }

    // Stores bytes under a key without going through property list encoding, so a test can plant a
    // row that does not parse. Lengths are passed explicitly, which keeps zero bytes in keys and
    // values.
    void putBlob(const std::string& key, const std::string& blob) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO defaults (key, value) VALUES (?1, ?2)", -1,
                           &statement, nullptr);
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(statement, 2, blob.data(), static_cast<int>(blob.size()),
                          SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
    }
    // Gives the stored bytes as they are, or nothing when the key has no row.
    std::optional<std::string> blob(const std::string& key) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, "SELECT value FROM defaults WHERE key = ?1", -1, &statement,
                           nullptr);
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        std::optional<std::string> result;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            // The bytes are copied before sqlite3_finalize, because the column pointer is not
            // valid after it.
            result = std::string(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                                 static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        }
        sqlite3_finalize(statement);
        return result;
    }
    // Runs one statement and returns the first column of its first row. A statement that yields no
    // row, such as CREATE TABLE, still takes effect and gives an empty string.
    std::string text(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        std::string result;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
        return result;
    }

  private:
    sqlite3* db_ = nullptr;
};

// Collects log lines instead of passing them on. Objects of this class must be destroyed in
// reverse order of creation, since each puts back the sink it found.
class CapturedLog {
  public:
    CapturedLog() {
        // The sink holds a pointer to this object and may be called from whichever thread logs,
        // hence the lock around the list.
        previous_ = SystemLog::setSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    // Runs before the members are destroyed, so the sink is replaced while mutex_ and lines_ still
    // exist.
    ~CapturedLog() { SystemLog::setSink(previous_); }
    // Returns a copy made under the lock, which the caller can inspect while logging goes on.
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    SystemLog::Sink previous_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class UserDefaultsTest : public ::testing::Test {
  protected:
    fs::path preferences() const { return home_.path() / "Preferences"; }
    std::shared_ptr<UserDefaults> open(const std::string& name = "group.test.suite") {
        auto defaults = UserDefaults::suite(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_NE(defaults, nullptr);
        return defaults;
    }

    // GoogleTest builds a new fixture for each test, and with it a new data home.
    testing::ScopedDataHome home_;
};

TEST_F(UserDefaultsTest, EveryValueTypeRoundTripsWithItsType) {
    const std::pair<const char*, PropertyListValue> values[] = {
        {"bool", true},
        {"integer", std::int64_t{-42}},
        {"real", 2.5},
        {"string", "héllo"},
        {"emptyString", ""},
        {"data", Data{0x00, 0x68, 0x69}},
        {"emptyData", Data{}},
        {"date", Date(704567890.25)},
        {"array", PropertyListArray{std::int64_t{1}, "two", Date(3.0)}},
        {"dictionary",
         PropertyListDictionary{{"nested", PropertyListArray{PropertyListDictionary{{"x", 1.5}}}}}},
    };
    auto defaults = open();
    for (const auto& [key, value] : values) defaults->set(value, key);

    auto reader = open();  // a second object sees the first one's writes at once
    for (const auto& [key, value] : values) EXPECT_EQ(reader->object(key), value) << key;
    EXPECT_EQ(reader->dictionaryRepresentation().size(), std::size(values));

    EXPECT_EQ(reader->data("data"), (Data{0x00, 0x68, 0x69}));
    EXPECT_EQ(reader->data("emptyData"), Data{});
    // A data value is never text, and text is never data.
    EXPECT_EQ(reader->string("data"), std::nullopt);
    EXPECT_EQ(reader->string("emptyData"), std::nullopt);
    EXPECT_EQ(reader->data("string"), std::nullopt);
    // Unlike data, an integer does read as text.
    EXPECT_EQ(reader->string("integer"), "-42");
    EXPECT_EQ(reader->array("dictionary"), std::nullopt);
    EXPECT_EQ(reader->dictionary("array"), std::nullopt);
    EXPECT_EQ(reader->array("array")->size(), 3u);
    EXPECT_EQ(reader->dictionary("dictionary")->count("nested"), 1u);
    // The plain accessor cuts 2.5 down to 2, while the exact one refuses a value that is not a
    // whole number.
    EXPECT_EQ(reader->integer("real"), 2);
    EXPECT_EQ(reader->exactInteger("real"), std::nullopt);
    // In this direction the exact accessor does convert: the stored integer -42 is read as -42.0.
    EXPECT_EQ(reader->exactDouble("integer"), -42.0);
    EXPECT_EQ(reader->exactBool("bool"), true);
    EXPECT_TRUE(reader->boolValue("bool"));
    // A date is no number, so this gives the same 0.0 as an absent key and not 704567890.25.
    EXPECT_EQ(reader->doubleValue("date"), 0.0);
}

TEST_F(UserDefaultsTest, AbsentKeysReadAsNothing) {
    auto defaults = open();
    EXPECT_EQ(defaults->object("missing"), std::nullopt);
    EXPECT_EQ(defaults->data("missing"), std::nullopt);
    EXPECT_EQ(defaults->string("missing"), std::nullopt);
    EXPECT_EQ(defaults->array("missing"), std::nullopt);
    EXPECT_EQ(defaults->dictionary("missing"), std::nullopt);
    // The plain number and boolean accessors cannot express absence and give 0, 0.0 or false; the
    // exact ones below return nothing instead.
    EXPECT_EQ(defaults->integer("missing"), 0);
    EXPECT_EQ(defaults->doubleValue("missing"), 0.0);
    EXPECT_FALSE(defaults->boolValue("missing"));
    EXPECT_EQ(defaults->exactInteger("missing"), std::nullopt);
    EXPECT_EQ(defaults->exactDouble("missing"), std::nullopt);
    EXPECT_EQ(defaults->exactBool("missing"), std::nullopt);
    EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
}

TEST_F(UserDefaultsTest, NoValueRemovesTheKey) {
    auto defaults = open();
    defaults->set(PropertyListValue("value"), "a");
    defaults->set(PropertyListValue(std::int64_t{1}), "b");
    defaults->set(std::nullopt, "a");
    EXPECT_EQ(defaults->object("a"), std::nullopt);
    defaults->removeObject("b");
    // Removing a key that was never set does no harm.
    defaults->removeObject("never-set");
    EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
    // Asked of the database itself, because dictionaryRepresentation() leaves out rows it cannot
    // parse and so could be empty while rows remain.
    EXPECT_EQ(RawDatabase(defaults->path()).text("SELECT count(*) FROM defaults"), "0");

    // A new value of another type replaces the old one in its single row.
    defaults->set(PropertyListValue(Data{1}), "c");
    defaults->set(PropertyListValue("text"), "c");
    EXPECT_EQ(defaults->data("c"), std::nullopt);
    EXPECT_EQ(defaults->string("c"), "text");
    EXPECT_EQ(RawDatabase(defaults->path()).text("SELECT count(*) FROM defaults"), "1");
}

TEST_F(UserDefaultsTest, SetValuesWritesEveryKeyOrNone) {
    auto defaults = open();
    defaults->set(PropertyListValue("old a"), "a");
    defaults->set(PropertyListValue("old c"), "c");
    // One batch covers the three kinds of change: a is overwritten, b is added and c is removed.
    ASSERT_TRUE(defaults->setValues({{"a", PropertyListValue("new a")},
                                     {"b", PropertyListValue(std::int64_t{2})},
                                     {"c", std::nullopt}}));
    EXPECT_EQ(defaults->string("a"), "new a");
    EXPECT_EQ(defaults->exactInteger("b"), 2);
    EXPECT_EQ(defaults->object("c"), std::nullopt);

    // The write of the last key fails as a full disk would: the earlier keys of the batch
    // are not left behind.
    RawDatabase(defaults->path())
        .text(
            "CREATE TRIGGER refuse BEFORE INSERT ON defaults WHEN NEW.key = 'z' "
            "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    CapturedLog log;
    // The trigger refuses z, which comes last, so by then the change to a and the removal of b
    // have to be undone.
    EXPECT_FALSE(defaults->setValues(
        {{"a", PropertyListValue("newer a")}, {"b", std::nullopt}, {"z", PropertyListValue("z")}}));
    EXPECT_EQ(defaults->string("a"), "new a");
    EXPECT_EQ(defaults->exactInteger("b"), 2);
    EXPECT_EQ(defaults->object("z"), std::nullopt);
    ASSERT_FALSE(log.lines().empty());
    // The message must name the key that failed and, below, carry the reason the database gave.
    EXPECT_NE(log.lines().back().find("cannot write z"), std::string::npos) << log.lines().back();
    EXPECT_NE(log.lines().back().find("disk is full"), std::string::npos) << log.lines().back();
}

TEST_F(UserDefaultsTest, KeysAreDataNeverSql) {
    // The explicit length keeps the zero byte inside the second key. Cut off there it would equal
    // the third key, a, and the two would share one row.
    const std::string keys[] = {
        "'; DROP TABLE defaults; --", std::string("a\0b", 3), "a", "?1", "ключ", ""};
    auto defaults = open();
    int i = 0;
    for (const auto& key : keys) defaults->set(PropertyListValue(std::int64_t{i++}), key);
    // Counts again from the start, so each key must give back the number it was stored with.
    i = 0;
    for (const auto& key : keys) EXPECT_EQ(defaults->exactInteger(key), i++) << key;
    PropertyListDictionary all = defaults->dictionaryRepresentation();
    EXPECT_EQ(all.size(), std::size(keys));
    EXPECT_EQ(all.count(std::string("a\0b", 3)), 1u);
}

TEST_F(UserDefaultsTest, StoredAsOneBinaryPropertyListRowPerKeyInWalMode) {
    auto defaults = open("group.com.example.app");
    EXPECT_EQ(defaults->path(), preferences() / "group.com.example.app.sqlite");
    defaults->set(PropertyListValue("x"), "k1");
    defaults->set(PropertyListValue("y"), "k2");
    RawDatabase raw(defaults->path());
    // WAL mode is recorded in the database file, so a second connection reports it too.
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.text("SELECT count(*) FROM defaults"), "2");
    // A binary property list begins with these eight bytes.
    EXPECT_EQ(raw.blob("k1")->substr(0, 8), "bplist00");
}

TEST_F(UserDefaultsTest, SuiteNamesNeverLeaveThePreferencesFolder) {
    EXPECT_EQ(UserDefaults::suite(""), nullptr);
    EXPECT_EQ(UserDefaults::suite(UserDefaults::kStandardSuiteName), nullptr);
    // 300 characters are more than the 255 bytes that common Linux file systems allow for a file
    // name.
    EXPECT_EQ(UserDefaults::suite(std::string(300, 'a')), nullptr);
    for (const std::string& refused :
         {std::string(), std::string(UserDefaults::kStandardSuiteName), std::string(300, 'a')}) {
        EXPECT_EQ(UserDefaults::pathForSuite(refused), std::nullopt);
    }

    // Some of these names would collide under a careless mapping. If a slash became %2F but a
    // percent sign stayed as it is, a/b and a%2Fb would share a file; if names ended at a zero
    // byte, the last two would.
    const std::string hostile[] = {
        "..", ".", "../escape", "a/b", "/etc/passwd", "a%2Fb", ".hidden", std::string("x\0y", 3),
        "x"};
    std::set<fs::path> files;
    for (const auto& name : hostile) {
        auto defaults = UserDefaults::suite(name);
        ASSERT_NE(defaults, nullptr) << name;
        EXPECT_EQ(defaults->path().parent_path(), preferences()) << name;
        EXPECT_NE(defaults->path().filename().string()[0], '.') << name;
        EXPECT_TRUE(defaults->isUsable()) << name;
        defaults->set(PropertyListValue(name), "name");
        files.insert(defaults->path());
    }
    EXPECT_EQ(files.size(), std::size(hostile));  // distinct names, distinct files
    // Walks everything below the data home, including files SQLite puts beside a database: apart
    // from the Preferences folder itself, each entry must lie directly in it.
    for (const auto& entry : fs::recursive_directory_iterator(home_.path())) {
        if (entry.path() == preferences()) continue;
        EXPECT_EQ(entry.path().parent_path(), preferences()) << entry.path();
    }
    EXPECT_EQ(UserDefaults::suite("a/b")->string("name"), "a/b");
    EXPECT_EQ(UserDefaults::suite("a%2Fb")->string("name"), "a%2Fb");
}

// The file names are stored data: a suite written by an earlier version must be found again.
TEST_F(UserDefaultsTest, SuiteFilesKeepTheirEscapedNames) {
    // Escaping works on bytes, so the two UTF-8 bytes C3 A4 become %C3%A4. A dot is escaped only
    // at the start, which turns .. into %2E. with the suffix after it. The percent sign is escaped
    // too: a%2Fb becomes a%252Fb.
    const std::pair<std::string, std::string> cases[] = {
        {"group.app.ostrel", "group.app.ostrel.sqlite"},
        {".hidden", "%2Ehidden.sqlite"},
        {"..", "%2E..sqlite"},
        {"a/b", "a%2Fb.sqlite"},
        {"a%2Fb", "a%252Fb.sqlite"},
        {"a b~", "a%20b%7E.sqlite"},
        {"\xC3\xA4", "%C3%A4.sqlite"},
        {std::string("x\0y", 3), "x%00y.sqlite"},
    };
    for (const auto& [name, file] : cases) {
        EXPECT_EQ(UserDefaults::pathForSuite(name), preferences() / file) << name;
    }
}

TEST_F(UserDefaultsTest, StandardIsOneObjectPerDataFolder) {
    auto standard = UserDefaults::standard();
    EXPECT_EQ(standard, UserDefaults::standard());
    EXPECT_EQ(standard->path().parent_path(), preferences());
    standard->set(PropertyListValue(std::int64_t{5}), "key");
    {
        testing::ScopedDataHome other;
        auto elsewhere = UserDefaults::standard();
        // The first object is still held here, so the second cannot have been given its address by
        // chance.
        EXPECT_NE(elsewhere, standard);
        EXPECT_EQ(elsewhere->object("key"), std::nullopt);
    }
    // With the inner data home gone, the standard suite is again the one that holds 5.
    EXPECT_EQ(UserDefaults::standard()->integer("key"), 5);
}

TEST_F(UserDefaultsTest, DataFolderFollowsTheEnvironmentUnderTheNamesHandedDown) {
    testing::ScopedEnvironment env{"UTC", "en_US"};
    // Kept for the end of the test, which replaces the names.
    const AppNames names = appNames();
    // With the app's own variable unset, the path is built from XDG_DATA_HOME and the app's folder
    // name.
    env.set(names.variable, std::nullopt);
    env.set("XDG_DATA_HOME", (home_.path() / "xdg").string());
    EXPECT_EQ(UserDefaults::suite("s")->path(),
              home_.path() / "xdg" / names.folderName / "Preferences/s.sqlite");
    EXPECT_EQ(UserDefaults::pathForSuite("s"),
              home_.path() / "xdg" / names.folderName / "Preferences/s.sqlite");
    // Without XDG_DATA_HOME the path starts from .local/share below HOME.
    env.set("XDG_DATA_HOME", std::nullopt);
    env.set("HOME", (home_.path() / "user").string());
    EXPECT_EQ(UserDefaults::suite("s")->path(),
              home_.path() / "user/.local/share" / names.folderName / "Preferences/s.sqlite");

    // Other names, another folder; none, no folder at all.
    env.set("OTHER_APP_HOME", (home_.path() / "other").string());
    // The app's own variable names the data folder itself, so no other-app part is added to the
    // path. Once it is unset, the path goes through HOME again and does contain other-app.
    setAppNames({"OTHER_APP_HOME", "other-app", "", "", ""});
    EXPECT_EQ(UserDefaults::pathForSuite("s"), home_.path() / "other/Preferences/s.sqlite");
    env.set("OTHER_APP_HOME", std::nullopt);
    EXPECT_EQ(UserDefaults::pathForSuite("s"),
              home_.path() / "user/.local/share/other-app/Preferences/s.sqlite");
    setAppNames({});
    EXPECT_EQ(dataFolder(), std::filesystem::path());
    // Without a data folder suite() still returns an object, but one that is not usable.
    EXPECT_FALSE(UserDefaults::suite("s")->isUsable());
    // The names outlast this test and would leave later ones without a data folder. The checks
    // above are EXPECTs, which carry on after a failure, so this line is still reached.
    setAppNames(names);
}

TEST_F(UserDefaultsTest, AFileThatIsNoDatabaseIsNeverTouched) {
    std::string random(8192, '\0');
    // A fixed formula, so each run sees the same bytes: 7, 138, 18 and so on.
    for (std::size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<char>((i * 131 + 7) % 251);
    // The last entry starts with the genuine 16-byte SQLite header, its closing zero byte kept by
    // the explicit length, so looking at the header alone would take it for a database.
    const std::pair<const char*, std::string> garbage[] = {
        {"short", "hello"},
        {"random", random},
        {"fake-header", std::string("SQLite format 3\0", 16) + random}};
    for (const auto& [name, bytes] : garbage) {
        const fs::path file = preferences() / (std::string("garbage-") + name + ".sqlite");
        writeFile(file, bytes);
        const std::vector<char> before = fileBytes(file);
        CapturedLog log;
        {
            // Both objects live in this inner block, so the comparison after it also covers what
            // closing them does to the file.
            auto defaults = open(std::string("garbage-") + name);
            EXPECT_FALSE(defaults->isUsable()) << name;
            EXPECT_EQ(defaults->object("key"), std::nullopt);
            EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
            // Writes and removals on an unusable suite are dropped without a crash.
            defaults->set(PropertyListValue("value"), "key");
            defaults->removeObject("key");
            auto again = open(std::string("garbage-") + name);
            again->set(PropertyListValue(std::int64_t{1}), "other");
            EXPECT_EQ(again->object("other"), std::nullopt);
        }
        EXPECT_EQ(fileBytes(file), before) << name;
        std::vector<std::string> lines = log.lines();
        // Two objects and several refused calls on the same file together produce a single line.
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    }
}

TEST_F(UserDefaultsTest, AnotherProgramsDatabaseIsNotUsed) {
    const fs::path file = preferences() / "foreign.sqlite";
    fs::create_directories(preferences());
    {
        RawDatabase raw(file);
        // The table has the expected name but other columns, so the name alone must not be enough
        // to accept the file. The block closes the database before its bytes are read.
        raw.text("CREATE TABLE defaults (name TEXT, size INTEGER)");
    }
    const std::vector<char> before = fileBytes(file);
    CapturedLog log;
    auto defaults = open("foreign");
    EXPECT_FALSE(defaults->isUsable());
    defaults->set(PropertyListValue("value"), "key");
    EXPECT_EQ(fileBytes(file), before);
    // The refused write adds no line to the one that reports the file.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(UserDefaultsTest, ARowThatDoesNotParseReadsAsAbsentAndStays) {
    auto defaults = open();
    defaults->set(PropertyListValue("fine"), "good");
    defaults->set(PropertyListValue("soon broken"), "bad");
    // The first eight bytes are those of a proper binary property list, so the value fails only
    // when the rest is parsed.
    const std::string corrupt = "bplist00\xff\xff not really";
    RawDatabase(defaults->path()).putBlob("bad", corrupt);

    EXPECT_EQ(defaults->object("bad"), std::nullopt);
    EXPECT_EQ(defaults->string("bad"), std::nullopt);
    EXPECT_EQ(defaults->integer("bad"), 0);
    // One broken row must not cost the others: the listing leaves out bad and still returns good.
    EXPECT_EQ(defaults->dictionaryRepresentation(),
              (PropertyListDictionary{{"good", PropertyListValue("fine")}}));
    // None of the reads above may delete or repair the row.
    EXPECT_EQ(RawDatabase(defaults->path()).blob("bad"), corrupt);
}

TEST_F(UserDefaultsTest, OneObjectServesManyThreads) {
    constexpr int kThreads = 8;
    constexpr int kKeysPerThread = 100;
    auto shared = open();
    // Threads only count mismatches here; the check itself is made once, after all have been
    // joined.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            // Half the threads share one object, the others each open their own.
            auto defaults = t % 2 == 0 ? shared : open();
            for (int k = 0; k < kKeysPerThread; ++k) {
                std::string key = "t" + std::to_string(t) + "-" + std::to_string(k);
                defaults->set(PropertyListValue(std::int64_t{k}), key);
                // Reads through the shared object even when the write went through the thread's
                // own, so a write must be visible across objects at once.
                if (shared->exactInteger(key) != k) ++mismatches;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    // 8 threads with 100 distinct keys each must leave 800 entries.
    EXPECT_EQ(shared->dictionaryRepresentation().size(),
              static_cast<std::size_t>(kThreads * kKeysPerThread));
}

}  // namespace
}  // namespace platform
