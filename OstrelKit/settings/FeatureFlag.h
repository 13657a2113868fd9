#pragma once

#include <functional>
#include <variant>

namespace ostrel {

// Switches a feature on or off by a condition fixed in the code.
class FeatureFlag {
  public:
    // The cases custom (a closure asked on every read), enabled, disabled and
    // enabledOnDebugBuilds (on only in a build without NDEBUG).
    class Condition {
      public:
        enum class Kind { custom, enabled, disabled, enabledOnDebugBuilds };

        static Condition custom(std::function<bool()> isEnabled) {
            return Condition(std::move(isEnabled));
        }
        static Condition enabled() { return Condition(Kind::enabled); }
        static Condition disabled() { return Condition(Kind::disabled); }
        static Condition enabledOnDebugBuilds() { return Condition(Kind::enabledOnDebugBuilds); }

        Kind kind() const { return kind_; }
        bool isEnabled() const;

      private:
        explicit Condition(Kind kind) : kind_(kind) {}
        explicit Condition(std::function<bool()> closure)
            : kind_(Kind::custom), closure_(std::move(closure)) {}

        Kind kind_;
        std::function<bool()> closure_;
    };

    explicit FeatureFlag(Condition condition) : condition_(std::move(condition)) {}

    const Condition& condition() const { return condition_; }
    // The condition, evaluated now; a custom closure is asked every time.
    bool isEnabled() const { return condition_.isEnabled(); }

    // The social feature (groups and devices): disabled.
    static const FeatureFlag& socialService();

  private:
    Condition condition_;
};

}  // namespace ostrel
