#pragma once

namespace ostrel::widget {

// The state of the current period as the widget draws it.
enum class State {
    autoModeEating,
    autoModeFasting,
    manualModeBeforeEndEating,
    manualModeBeforeEndFasting,
    manualModeAfterEndEating,
    manualModeAfterEndFasting,
    manualPlanEating,
    manualPlanFasting,
    unknown
};

// True for the four eating states; every other state, unknown included, is drawn as fasting.
constexpr bool isEating(State state) {
    return state == State::autoModeEating || state == State::manualModeBeforeEndEating ||
           state == State::manualModeAfterEndEating || state == State::manualPlanEating;
}

}  // namespace ostrel::widget
