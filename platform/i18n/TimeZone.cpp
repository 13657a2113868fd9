#include "platform/i18n/TimeZone.h"

#include <date/tz.h>
#include <unicode/rbtz.h>
#include <unicode/tzrule.h>
#include <unicode/tztrans.h>

#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/i18n/IcuSupport.h"

namespace platform {

namespace {

// Hands ICU objects the zone without copying its rules: every calendar and formatter clones
// its zone, and a copy of the full rule set costs more than the work done with it.
// A stretch of a zone between two transitions, over which its offsets stay as they are.
struct Span {
    std::uint64_t rules = 0;  // the number of the zone's rules; 0 for none
    UDate start = 0;          // inclusive
    UDate end = 0;            // exclusive
    int32_t raw = 0;
    int32_t dst = 0;
};

// The spans this thread met last. The rules look a date up among all their transitions;
// most dates asked for in a row fall into the same span.
struct SpanCache {
    std::array<Span, 4> spans;
    std::size_t next = 0;
};

SpanCache& spanCache() {
    thread_local SpanCache cache;
    return cache;
}

// No zone has moved its clocks by more than a day at once (Samoa skipped 24 hours), so a
// wall time this far inside a span has its one reading there.
constexpr double kWallTimeMargin = 2 * 86400000.0;

std::uint64_t newRulesNumber() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

class SharedZone final : public icu::BasicTimeZone {
  public:
    SharedZone(const icu::UnicodeString& id, std::shared_ptr<const icu::BasicTimeZone> rules)
        : icu::BasicTimeZone(id), rules_(std::move(rules)), rulesNumber_(newRulesNumber()) {}

    SharedZone* clone() const override { return new SharedZone(*this); }
    bool operator==(const icu::TimeZone& other) const override {
        auto* shared = dynamic_cast<const SharedZone*>(&other);
        return shared != nullptr && shared->rules_ == rules_;
    }
    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                      int32_t millis, UErrorCode& status) const override {
        return rules_->getOffset(era, year, month, day, dayOfWeek, millis, status);
    }
    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                      int32_t millis, int32_t monthLength, UErrorCode& status) const override {
        return rules_->getOffset(era, year, month, day, dayOfWeek, millis, monthLength, status);
    }
    void getOffset(UDate date, UBool local, int32_t& rawOffset, int32_t& dstOffset,
                   UErrorCode& status) const override {
        if (U_FAILURE(status)) return;
        if (const Span* span = knownSpan(date, local)) {
            rawOffset = span->raw;
            dstOffset = span->dst;
            return;
        }
        rules_->getOffset(date, local, rawOffset, dstOffset, status);
        if (U_SUCCESS(status)) remember(local ? date - (rawOffset + dstOffset) : date);
    }
    void getOffsetFromLocal(UDate date, UTimeZoneLocalOption nonExistingTimeOpt,
                            UTimeZoneLocalOption duplicatedTimeOpt, int32_t& rawOffset,
                            int32_t& dstOffset, UErrorCode& status) const override {
        rules_->getOffsetFromLocal(date, nonExistingTimeOpt, duplicatedTimeOpt, rawOffset,
                                   dstOffset, status);
    }
    void setRawOffset(int32_t) override {}  // the system's rules are not ours to change
    int32_t getRawOffset() const override { return rules_->getRawOffset(); }
    UBool useDaylightTime() const override { return rules_->useDaylightTime(); }
    UBool inDaylightTime(UDate date, UErrorCode& status) const override {
        int32_t raw = 0, dst = 0;
        rules_->getOffset(date, false, raw, dst, status);
        return dst != 0;
    }
    UBool hasSameRules(const icu::TimeZone& other) const override {
        auto* shared = dynamic_cast<const SharedZone*>(&other);
        return shared != nullptr && shared->rules_ == rules_;
    }
    UBool getNextTransition(UDate base, UBool inclusive,
                            icu::TimeZoneTransition& result) const override {
        return rules_->getNextTransition(base, inclusive, result);
    }
    UBool getPreviousTransition(UDate base, UBool inclusive,
                                icu::TimeZoneTransition& result) const override {
        return rules_->getPreviousTransition(base, inclusive, result);
    }
    int32_t countTransitionRules(UErrorCode& status) const override {
        return rules_->countTransitionRules(status);
    }
    void getTimeZoneRules(const icu::InitialTimeZoneRule*& initial,
                          const icu::TimeZoneRule* trsrules[], int32_t& trscount,
                          UErrorCode& status) const override {
        rules_->getTimeZoneRules(initial, trsrules, trscount, status);
    }
    UClassID getDynamicClassID() const override {
        static char classID = 0;
        return &classID;
    }

  private:
    const Span* knownSpan(UDate date, UBool local) const {
        for (const Span& span : spanCache().spans) {
            if (span.rules != rulesNumber_) continue;
            if (!local) {
                if (date >= span.start && date < span.end) return &span;
                continue;
            }
            const UDate utc = date - (span.raw + span.dst);
            if (utc >= span.start + kWallTimeMargin && utc < span.end - kWallTimeMargin)
                return &span;
        }
        return nullptr;
    }

    // Keeps the span of the instant for this thread's next questions.
    void remember(UDate utc) const {
        if (!std::isfinite(utc)) return;
        Span span{rulesNumber_, -std::numeric_limits<double>::infinity(),
                  std::numeric_limits<double>::infinity(), 0, 0};
        UErrorCode status = U_ZERO_ERROR;
        rules_->getOffset(utc, false, span.raw, span.dst, status);
        if (U_FAILURE(status)) return;
        icu::TimeZoneTransition transition;
        if (rules_->getPreviousTransition(utc, true, transition)) span.start = transition.getTime();
        if (rules_->getNextTransition(utc, false, transition)) span.end = transition.getTime();
        auto& cache = spanCache();
        cache.spans[cache.next] = span;
        cache.next = (cache.next + 1) % cache.spans.size();
    }

    std::shared_ptr<const icu::BasicTimeZone> rules_;
    std::uint64_t rulesNumber_;  // shared by the copies, which share the rules
};

}  // namespace

struct TimeZone::Rules {
    std::string identifier;
    std::unique_ptr<icu::BasicTimeZone> zone;
};

namespace {

constexpr const char* kGMTIdentifier = "GMT";
constexpr const char* kZoneInfoDirectory = "/usr/share/zoneinfo";
constexpr int kMillisPerSecond = 1000;
constexpr int kMillisPerDay = 86400 * 1000;

// Offsets of one span of the zone, in ICU's split: raw plus daylight saving.
struct Offsets {
    int raw = 0;
    int dst = 0;
    bool operator==(const Offsets&) const = default;
    auto operator<=>(const Offsets&) const = default;
};

// ---- The POSIX rule that a zone file ends with, which carries its rules past the last
// listed transition (2037 in the files the system ships).

struct PosixRule {
    int stdOffset = 0;  // seconds east of GMT
    std::optional<int> dstOffset;
    struct When {
        int month = 0, week = 0, weekday = 0;  // M<month>.<week>.<weekday>
        int time = 7200;                       // seconds after local midnight
    };
    When start, end;
};

class PosixParser {
  public:
    explicit PosixParser(std::string_view text) : text_(text) {}

    std::optional<PosixRule> parse() {
        PosixRule rule;
        if (!name()) return std::nullopt;
        auto stdOffset = offset();
        if (!stdOffset) return std::nullopt;
        rule.stdOffset = -*stdOffset;  // POSIX counts west as positive
        if (atEnd()) return rule;
        if (!name()) return std::nullopt;
        rule.dstOffset = rule.stdOffset + 3600;
        if (!atEnd() && peek() != ',') {
            auto dstOffset = offset();
            if (!dstOffset) return std::nullopt;
            rule.dstOffset = -*dstOffset;
        }
        if (!consume(',')) return std::nullopt;
        auto start = when();
        if (!start || !consume(',')) return std::nullopt;
        auto end = when();
        if (!end || !atEnd()) return std::nullopt;
        rule.start = *start;
        rule.end = *end;
        return rule;
    }

  private:
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    bool consume(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    bool name() {
        if (consume('<')) {
            auto close = text_.find('>', pos_);
            if (close == std::string_view::npos) return false;
            pos_ = close + 1;
            return true;
        }
        std::size_t begin = pos_;
        while (!atEnd() && std::isalpha(static_cast<unsigned char>(peek()))) ++pos_;
        return pos_ - begin >= 3;
    }
    std::optional<int> number(int maximum) {
        std::size_t begin = pos_;
        int value = 0;
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(peek())) && pos_ - begin < 3) {
            value = value * 10 + (peek() - '0');
            ++pos_;
        }
        if (pos_ == begin || value > maximum) return std::nullopt;
        return value;
    }
    // [+-]hh[:mm[:ss]] in seconds.
    std::optional<int> offset() {
        int sign = 1;
        if (consume('-'))
            sign = -1;
        else
            consume('+');
        auto hours = number(167);
        if (!hours) return std::nullopt;
        int seconds = *hours * 3600;
        if (consume(':')) {
            auto minutes = number(59);
            if (!minutes) return std::nullopt;
            seconds += *minutes * 60;
            if (consume(':')) {
                auto secs = number(59);
                if (!secs) return std::nullopt;
                seconds += *secs;
            }
        }
        return sign * seconds;
    }
    std::optional<PosixRule::When> when() {
        PosixRule::When result;
        if (!consume('M'))
            return std::nullopt;  // the Julian-day forms are not used by any zone here
        auto month = number(12);
        if (!month || *month < 1 || !consume('.')) return std::nullopt;
        auto week = number(5);
        if (!week || *week < 1 || !consume('.')) return std::nullopt;
        auto weekday = number(6);
        if (!weekday) return std::nullopt;
        result.month = *month;
        result.week = *week;
        result.weekday = *weekday;
        if (consume('/')) {
            auto time = offset();
            if (!time) return std::nullopt;
            result.time = *time;
        }
        return result;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

std::optional<PosixRule> footerRule(const std::string& identifier) {
    const char* dir = std::getenv("TZDIR");
    std::ifstream file(
        std::string(dir != nullptr && *dir != '\0' ? dir : kZoneInfoDirectory) + "/" + identifier,
        std::ios::binary);
    if (!file) return std::nullopt;
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (content.size() < 2 || content.back() != '\n') return std::nullopt;
    auto start = content.rfind('\n', content.size() - 2);
    if (start == std::string::npos) return std::nullopt;
    return PosixParser(std::string_view(content).substr(start + 1, content.size() - start - 2))
        .parse();
}

// Splits a total offset into ICU's raw and daylight parts. The files only flag daylight
// time, so its amount is measured against the nearest standard span; a flagged span that
// is not ahead of standard time (negative daylight saving) counts as standard.
Offsets split(int total, bool isDst, std::optional<int> standard) {
    if (!isDst || !standard || total <= *standard) return {total, 0};
    return {*standard, total - *standard};
}

icu::DateTimeRule* dateTimeRule(const PosixRule::When& when) {
    const int millis = when.time * kMillisPerSecond;
    if (millis < 0 || millis >= kMillisPerDay) return nullptr;
    return new icu::DateTimeRule(when.month - 1, when.week == 5 ? -1 : when.week, when.weekday + 1,
                                 millis, icu::DateTimeRule::WALL_TIME);
}

std::unique_ptr<icu::BasicTimeZone> buildZone(const std::string& identifier) {
    const date::time_zone* zone = nullptr;
    try {
        zone = date::locate_zone(identifier);
    } catch (const std::exception&) {
        return nullptr;
    }
    using std::chrono::seconds;
    std::vector<date::sys_info> infos;
    date::sys_seconds t = date::sys_days(date::year(1850) / 1 / 1);
    const date::sys_seconds stop = date::sys_days(date::year(2200) / 1 / 1);
    while (true) {
        date::sys_info info = zone->get_info(t);
        infos.push_back(info);
        if (info.end >= stop || info.end <= t) break;
        t = info.end;
    }

    // The standard offset in effect around each span.
    std::vector<Offsets> offsets(infos.size());
    std::optional<int> lastStandard;
    for (const auto& info : infos) {
        if (info.save == std::chrono::minutes(0)) {
            lastStandard = static_cast<int>(info.offset.count());
            break;
        }
    }
    for (std::size_t i = 0; i < infos.size(); ++i) {
        const int total = static_cast<int>(infos[i].offset.count());
        const bool isDst = infos[i].save != std::chrono::minutes(0);
        if (!isDst) lastStandard = total;
        Offsets o = split(total, isDst, lastStandard);
        offsets[i] = {o.raw * kMillisPerSecond, o.dst * kMillisPerSecond};
    }

    auto* initial =
        new icu::InitialTimeZoneRule(icu::UnicodeString("initial"), offsets[0].raw, offsets[0].dst);
    auto result =
        std::make_unique<icu::RuleBasedTimeZone>(icu_support::toUnicode(identifier), initial);

    std::map<Offsets, std::vector<UDate>> starts;
    Offsets previous = offsets[0];
    for (std::size_t i = 1; i < infos.size(); ++i) {
        if (offsets[i] == previous) continue;
        previous = offsets[i];
        starts[offsets[i]].push_back(static_cast<double>(
            std::chrono::duration_cast<std::chrono::milliseconds>(infos[i].begin.time_since_epoch())
                .count()));
    }
    UErrorCode status = U_ZERO_ERROR;
    int ruleNumber = 0;
    for (const auto& [o, times] : starts) {
        auto* rule = new icu::TimeArrayTimeZoneRule(
            icu::UnicodeString("r") + icu::UnicodeString(std::to_string(ruleNumber++).c_str()),
            o.raw, o.dst, times.data(), static_cast<int32_t>(times.size()),
            icu::DateTimeRule::UTC_TIME);
        result->addTransitionRule(rule, status);
    }

    // Past the last listed transition the file's POSIX rule takes over.
    if (auto rule = footerRule(identifier); rule && rule->dstOffset && !starts.empty()) {
        const int lastYear = static_cast<int>(
            date::year_month_day(date::floor<date::days>(infos.back().begin)).year());
        Offsets standard = split(rule->stdOffset, false, std::nullopt);
        Offsets daylight = split(*rule->dstOffset, true, rule->stdOffset);
        if (daylight.dst == 0) {  // negative daylight saving: both spans standard
            daylight = {*rule->dstOffset, 0};
        }
        icu::DateTimeRule* startRule = dateTimeRule(rule->start);
        icu::DateTimeRule* endRule = dateTimeRule(rule->end);
        if (startRule != nullptr && endRule != nullptr && infos.back().end >= stop) {
            result->addTransitionRule(
                new icu::AnnualTimeZoneRule(icu::UnicodeString("dst"),
                                            daylight.raw * kMillisPerSecond,
                                            daylight.dst * kMillisPerSecond, startRule,
                                            lastYear + 1, icu::AnnualTimeZoneRule::MAX_YEAR),
                status);
            result->addTransitionRule(
                new icu::AnnualTimeZoneRule(icu::UnicodeString("std"),
                                            standard.raw * kMillisPerSecond,
                                            standard.dst * kMillisPerSecond, endRule, lastYear + 1,
                                            icu::AnnualTimeZoneRule::MAX_YEAR),
                status);
        } else {
            delete startRule;
            delete endRule;
        }
    }
    result->complete(status);
    if (U_FAILURE(status)) return nullptr;
    const icu::UnicodeString id = icu_support::toUnicode(identifier);
    return std::make_unique<SharedZone>(
        id, std::shared_ptr<const icu::BasicTimeZone>(std::move(result)));
}

}  // namespace

// Zone rules are read once per name; the database does not change under a running process.
std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
    // Never destroyed: work on queues may still ask for zones while the process exits.
    static auto& mutex = *new std::mutex;
    static auto& cache = *new std::map<std::string, std::shared_ptr<const Rules>, std::less<>>;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(identifier); it != cache.end()) {
        if (!it->second) return std::nullopt;
        return TimeZone(it->second);
    }
    std::shared_ptr<const Rules> rules;
    const std::string name(identifier);
    if (!name.empty() && name.find("..") == std::string::npos && name.front() != '/') {
        if (auto zone = buildZone(name))
            rules = std::make_shared<Rules>(Rules{name, std::move(zone)});
    }
    cache.emplace(name, rules);
    if (!rules) return std::nullopt;
    return TimeZone(rules);
}

TimeZone TimeZone::gmt() {
    if (auto zone = named(kGMTIdentifier)) return *zone;
    // A system without the database still has GMT. Never destroyed, as the named zones.
    static const auto& rules = *new std::shared_ptr<Rules>(std::make_shared<Rules>(
        Rules{kGMTIdentifier,
              std::make_unique<icu::RuleBasedTimeZone>(
                  icu::UnicodeString(kGMTIdentifier),
                  new icu::InitialTimeZoneRule(icu::UnicodeString(kGMTIdentifier), 0, 0))}));
    static const bool completed = [] {
        UErrorCode status = U_ZERO_ERROR;
        static_cast<icu::RuleBasedTimeZone&>(*rules->zone).complete(status);
        return true;
    }();
    (void)completed;
    return TimeZone(rules);
}

namespace {

// The zone /etc/localtime links to in the zone database; none when it is no such link.
std::optional<std::string> systemZoneName() {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink("/etc/localtime", error).string();
    constexpr std::string_view kDatabaseFolder = "zoneinfo/";
    const auto at = target.rfind(kDatabaseFolder);
    if (error || at == std::string::npos) return std::nullopt;
    return target.substr(at + kDatabaseFolder.size());
}

}  // namespace

TimeZone TimeZone::current() {
    const char* tz = std::getenv("TZ");
    if (tz != nullptr) {
        std::string_view name(tz);
        if (!name.empty() && name.front() == ':') name.remove_prefix(1);
        if (name.empty()) return gmt();
        if (auto zone = named(name)) return *zone;
        return gmt();
    }
    // Found by its link where it can be: the named zones outlive the process's static
    // objects, date-tz's database does not, and queues may still ask while the process exits.
    if (auto name = systemZoneName()) {
        if (auto zone = named(*name)) return *zone;
    }
    try {
        if (const date::time_zone* local = date::current_zone()) {
            if (auto zone = named(local->name())) return *zone;
        }
    } catch (const std::exception&) {
    }
    return gmt();
}

const std::string& TimeZone::identifier() const { return rules_->identifier; }

const icu::BasicTimeZone& TimeZone::icuTimeZone() const { return *rules_->zone; }

int TimeZone::secondsFromGMT(Date date) const {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    rules_->zone->getOffset(icu_support::toUDate(date), false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return (raw + dst) / kMillisPerSecond;
}

bool TimeZone::isDaylightSavingTime(Date date) const {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    rules_->zone->getOffset(icu_support::toUDate(date), false, raw, dst, status);
    return U_SUCCESS(status) && dst != 0;
}

}  // namespace platform
