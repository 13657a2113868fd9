#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/View.h"
#include "platform/widgetkit/WidgetFamily.h"

namespace platform {

// A widget without user-set options: its kind, the provider of its timelines, the view of
// each entry, and what the gallery shows. Modifiers return a changed copy.
template <class ProviderType>
class StaticConfiguration {
  public:
    using Provider = ProviderType;
    using Entry = typename ProviderType::Entry;
    using Content = std::function<ui::View(const Entry&)>;

    StaticConfiguration(std::string kind, ProviderType provider, Content content)
        : kind_(std::move(kind)),
          provider_(std::make_shared<const ProviderType>(std::move(provider))),
          content_(std::move(content)) {}

    // NOLINTNEXTLINE(performance-unnecessary-value-param): moved; the check misses it here
    StaticConfiguration configurationDisplayName(std::string name) const {
        auto copy = *this;
        copy.displayName_ = std::move(name);
        return copy;
    }
    // NOLINTNEXTLINE(performance-unnecessary-value-param): moved; the check misses it here
    StaticConfiguration description(std::string text) const {
        auto copy = *this;
        copy.description_ = std::move(text);
        return copy;
    }
    // NOLINTNEXTLINE(performance-unnecessary-value-param): moved; the check misses it here
    StaticConfiguration supportedFamilies(std::vector<WidgetFamily> families) const {
        auto copy = *this;
        copy.families_ = std::move(families);
        return copy;
    }

    const std::string& kind() const { return kind_; }
    const ProviderType& provider() const { return *provider_; }
    ui::View content(const Entry& entry) const { return content_(entry); }
    const std::string& displayName() const { return displayName_; }
    const std::string& descriptionText() const { return description_; }
    // Every family, in the system's order, unless the widget named its own.
    const std::vector<WidgetFamily>& families() const { return families_; }

  private:
    std::string kind_;
    std::shared_ptr<const ProviderType> provider_;
    Content content_;
    std::string displayName_;
    std::string description_;
    std::vector<WidgetFamily> families_{WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                        WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge};
};

}  // namespace platform
