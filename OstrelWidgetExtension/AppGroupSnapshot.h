#pragma once

#include <memory>
#include <optional>

#include "OstrelWidgetExtension/AppGroupCore.h"
#include "OstrelWidgetExtension/AppGroupWater.h"
#include "OstrelWidgetExtension/AppGroupWeigth.h"
#include "platform/core/Data.h"
#include "platform/defaults/UserDefaults.h"

namespace ostrel::widget {

// The app group's three records as one request sees them: read together in one read
// transaction, each decoded at most once, on first use. A record that is stored but does not
// decode reads as absent and is reported on standard error, once in the process for the
// same bytes under the same key; its bytes stay stored.
// Used on one thread.
class AppGroupSnapshot {
  public:
    // Reads the records from the suite; a null or unusable suite holds none.
    explicit AppGroupSnapshot(std::shared_ptr<platform::UserDefaults> suite);

    const std::shared_ptr<platform::UserDefaults>& suite() const { return suite_; }

    // The bytes under "AppGroupCore" as read, or as this request last wrote them.
    const std::optional<platform::Data>& coreBytes() const { return core_.bytes; }
    // The period record: the last record of the newest entry of the stored dictionary.
    const std::optional<AppGroupCore>& core() const;
    const std::optional<AppGroupWater>& water() const;
    const std::optional<AppGroupWeigth>& weight() const;

    // This request stored `bytes` under "AppGroupCore": what it reads from now on.
    void coreWritten(platform::Data bytes);
    // Someone else may have stored another period record: it is read again.
    void reloadCore();

  private:
    template <class Value>
    struct Slot {
        std::optional<platform::Data> bytes;
        mutable bool decoded = false;
        mutable std::optional<Value> value;
    };
    template <class Stored, class Value>
    const std::optional<Value>& decoded(const Slot<Value>& slot, std::string_view key) const;

    std::shared_ptr<platform::UserDefaults> suite_;
    Slot<AppGroupCore> core_;
    Slot<AppGroupWater> water_;
    Slot<AppGroupWeigth> weight_;
};

}  // namespace ostrel::widget
