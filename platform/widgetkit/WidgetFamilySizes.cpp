/*
 * Keeps what the host knows about each widget family in one table, which every function here
 * searches from the top. The lookups by family go through row, while widgetFamilyNamed searches by
 * name and can find nothing.
 */
#include "platform/widgetkit/WidgetFamilySizes.h"

#include <array>
#include <utility>

namespace platform {

namespace {

struct FamilyRow {
    WidgetFamily family;
    std::string_view name;
    WidgetFamilySize size;
    ui::WidgetFamily environment;
};

constexpr std::array<FamilyRow, 4> kFamilies{{
    {WidgetFamily::systemSmall, "small", {170, 170}, ui::WidgetFamily::systemSmall},
    {WidgetFamily::systemMedium, "medium", {364, 170}, ui::WidgetFamily::systemMedium},
    {WidgetFamily::systemLarge, "large", {364, 382}, ui::WidgetFamily::systemLarge},
    {WidgetFamily::systemExtraLarge, "extraLarge", {715, 330}, ui::WidgetFamily::systemExtraLarge},
}};

const FamilyRow& row(WidgetFamily family) {
    for (const auto& entry : kFamilies)
        if (entry.family == family) return entry;
    // A value without a row is treated as the first one, systemSmall, so a new family needs its
    // own row to get its own size and name.
    return kFamilies.front();
}

}  // namespace

WidgetFamilySize widgetFamilySize(WidgetFamily family) { return row(family).size; }

std::string_view widgetFamilyName(WidgetFamily family) { return row(family).name; }

// The match is exact: "large" is found, "Large" is not.
std::optional<WidgetFamily> widgetFamilyNamed(std::string_view name) {
    for (const auto& entry : kFamilies)
        if (entry.name == name) return entry.family;
    return std::nullopt;
}

ui::WidgetFamily environmentWidgetFamily(WidgetFamily family) { return row(family).environment; }

}  // namespace platform
