/*
 * Checks the timeline types without a host: how reload policies compare, where an entry's
 * relevance comes from, and how a provider hands over its answers. The two entry types differ only
 * in whether they declare relevance(). The provider is called through its base class, so the calls
 * go through virtual dispatch, and its timelines arrive in callbacks that the test gathers in a
 * vector and examines afterwards.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/widgetkit/TimelineProvider.h"

namespace platform {
namespace {

struct PlainEntry {
    Date date;
};

struct RankedEntry {
    Date date;
    std::optional<TimelineEntryRelevance> relevance() const {
        return TimelineEntryRelevance{2, 60};
    }
};

class CountingProvider final : public TimelineProvider<PlainEntry> {
  public:
    PlainEntry placeholder(const TimelineProviderContext&) const override { return {Date(1)}; }
    void getSnapshot(const TimelineProviderContext&, SnapshotCompletion completion) const override {
        completion({Date(2)});
    }
    void getTimeline(const TimelineProviderContext& context,
                     TimelineCompletion completion) const override {
        std::vector<PlainEntry> entries{{Date(3)}, {Date(4)}};
        // A preview keeps only the first of the two entries, so the sizes 2 and then 1 below show
        // that the context reached the provider.
        if (context.isPreview) entries.resize(1);
        completion(Timeline<PlainEntry>(entries, TimelineReloadPolicy::after(Date(10))));
    }
};

TEST(TimelineTest, ReloadPoliciesCompareByKindAndDate) {
    EXPECT_EQ(TimelineReloadPolicy::atEnd(), TimelineReloadPolicy::atEnd());
    EXPECT_NE(TimelineReloadPolicy::atEnd(), TimelineReloadPolicy::never());
    EXPECT_EQ(TimelineReloadPolicy::after(Date(5)).date(), Date(5));
    EXPECT_NE(TimelineReloadPolicy::after(Date(5)), TimelineReloadPolicy::after(Date(6)));
    // A policy that carries no date gives one that tests as false.
    EXPECT_FALSE(TimelineReloadPolicy::atEnd().date());
}

TEST(TimelineTest, EntriesHaveNoRelevanceUnlessTheyDeclareOne) {
    EXPECT_FALSE(relevanceOf(PlainEntry{Date(0)}));
    EXPECT_EQ(relevanceOf(RankedEntry{Date(0)}), (TimelineEntryRelevance{2, 60}));
}

TEST(TimelineTest, AProviderAnswersThroughItsCompletions) {
    const CountingProvider provider;
    const TimelineProvider<PlainEntry>& base = provider;
    std::vector<Timeline<PlainEntry>> timelines;
    base.getTimeline({WidgetFamily::systemMedium, {329, 155}, false},
                     [&](Timeline<PlainEntry> timeline) { timelines.push_back(timeline); });
    base.getTimeline({WidgetFamily::systemMedium, {329, 155}, true},
                     [&](Timeline<PlainEntry> timeline) { timelines.push_back(timeline); });
    // Fatal on purpose: the lines below index both timelines, which would run past the vector if a
    // completion had not been called.
    ASSERT_EQ(timelines.size(), 2u);
    EXPECT_EQ(timelines[0].entries.size(), 2u);
    EXPECT_EQ(timelines[0].entries[1].date, Date(4));
    EXPECT_EQ(timelines[0].policy, TimelineReloadPolicy::after(Date(10)));
    EXPECT_EQ(timelines[1].entries.size(), 1u);
}

}  // namespace
}  // namespace platform
