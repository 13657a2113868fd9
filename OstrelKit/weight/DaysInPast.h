#pragma once

namespace ostrel {

// The past days a weight query covers: from midnight `days` days before the reference day
// on to the present (specific), from midnight `start` days before it to midnight `end` days
// before it (range; start is the larger for a forward range), or all data (max).
class DaysInPast {
public:
    enum class Kind { specific, range, max };

    static DaysInPast specific(int days) { return DaysInPast(Kind::specific, days, 0); }
    static DaysInPast range(int start, int end) { return DaysInPast(Kind::range, start, end); }
    static DaysInPast max() { return DaysInPast(Kind::max, 0, 0); }

    Kind kind() const { return kind_; }
    // The count of specific, or the start of range; 0 for max.
    int days() const { return first_; }
    int start() const { return first_; }
    // The end of range; 0 otherwise.
    int end() const { return second_; }

    bool operator==(const DaysInPast&) const = default;

private:
    DaysInPast(Kind kind, int first, int second) : kind_(kind), first_(first), second_(second) {}

    Kind kind_;
    int first_;
    int second_;
};

}  // namespace ostrel
