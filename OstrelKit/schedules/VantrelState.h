/*
 * Models a component state as nested variants: the outer one says fasting, eating or unknown, and
 * the first two carry a schedule that is either open-ended or has an end. States are built through
 * the static functions and read by asking the variant which alternative it holds.
 */
#pragma once

#include <variant>

#include "platform/core/Date.h"

namespace ostrel {

// The state of the fasting-plan component: fasting or eating on a flexible or timed
// schedule, or unknown. Plain values, compared by case and payload.
struct VantrelState {
    struct Schedule {
        struct Flexible {
            platform::Date start;
            bool operator==(const Flexible&) const = default;
        };
        struct Timed {
            platform::Date start;
            platform::Date end;
            bool operator==(const Timed&) const = default;
        };

        static Schedule flexible(platform::Date start) { return {Flexible{start}}; }
        static Schedule timed(platform::Date start, platform::Date end) {
            return {Timed{start, end}};
        }

        bool isFlexible() const { return std::holds_alternative<Flexible>(value); }
        // Variants are equal only when they hold the same alternative with equal contents, so a
        // flexible and a timed schedule with the same start differ.
        bool operator==(const Schedule&) const = default;

        std::variant<Flexible, Timed> value;
    };

    struct Fasting {
        Schedule shedule;
        bool operator==(const Fasting&) const = default;
    };
    // Has the same content as Fasting but must remain its own type, since the type is what tells
    // the two states apart.
    struct Eating {
        Schedule shedule;
        bool operator==(const Eating&) const = default;
    };
    struct Unknown {
        bool operator==(const Unknown&) const = default;
    };

    static VantrelState fasting(Schedule shedule) { return {Fasting{shedule}}; }
    static VantrelState eating(Schedule shedule) { return {Eating{shedule}}; }
    static VantrelState unknown() { return {Unknown{}}; }

    bool operator==(const VantrelState&) const = default;

    std::variant<Fasting, Eating, Unknown> value;
};

}  // namespace ostrel
