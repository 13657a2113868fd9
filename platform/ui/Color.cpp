/*
 * Builds colours and turns them into RGBA only on resolve, where the kind decides which stored
 * field is read and the opacity gathered so far scales the result.
 */
#include "platform/ui/Color.h"

namespace platform::ui {

Color Color::named(std::string name) {
    Color color;
    color.kind_ = Kind::named;
    color.name_ = std::move(name);
    return color;
}

Color Color::opacity(double value) const {
    Color copy = *this;
    // Factors multiply: 0.5 applied twice leaves 0.25. Working on a copy leaves the receiver as it
    // was.
    copy.opacity_ *= value;
    return copy;
}

std::optional<RGBA> Color::resolve(ColorScheme scheme) const {
    bool dark = scheme == ColorScheme::dark;
    std::optional<RGBA> value;
    switch (kind_) {
        case Kind::constant:
            value = constant_;
            break;
        case Kind::dynamic:
            value = dynamic_->resolved(dark);
            break;
        case Kind::named: {
            auto color = UIColor::named(name_);
            if (color) value = color->resolved(dark);
            break;
        }
    }
    if (value) value->alpha *= opacity_;
    return value;
}

}  // namespace platform::ui
