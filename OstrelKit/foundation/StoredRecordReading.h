#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace ostrel {

// How a record was last read from the shared defaults. The loaders keep their answer (an
// empty state or list when the record is absent or unreadable); this tells a program that
// must not show "could not read" as "nothing stored" which one it was.
struct StoredRecordReading {
    enum class Kind {
        read,              // read in full
        nothingStored,     // the suite was read and holds no record
        partlyUnreadable,  // the record's bytes do not read in full
        storeUnreadable,   // the suite could not be opened or read
    };
    Kind kind = Kind::nothingStored;
    // partlyUnreadable: the key that keeps the bytes (a backup key, or the record's own key
    // where no copy could be made); storeUnreadable: why the suite could not be read.
    std::string detail;

    bool operator==(const StoredRecordReading&) const = default;
};

// The last reading of one record in this process; any thread.
class LastStoredRecordReading {
  public:
    void set(StoredRecordReading reading) {
        std::lock_guard lock(mutex_);
        reading_ = std::move(reading);
    }
    // None before the first read (and after reset()).
    std::optional<StoredRecordReading> get() const {
        std::lock_guard lock(mutex_);
        return reading_;
    }
    void reset() {
        std::lock_guard lock(mutex_);
        reading_.reset();
    }

  private:
    mutable std::mutex mutex_;
    std::optional<StoredRecordReading> reading_;
};

}  // namespace ostrel
