#pragma once

#include <cmath>
#include <numbers>
#include <string>

#include "platform/ui/Views.h"

namespace platform::ui::testing {

inline const char* kSampleWidgetURL = "ostrel://sampleStatus";
inline const char* kSampleLinkURL = "ostrel://sampleLink";

inline Font sampleTitleFont() { return Font::system(11, Font::Weight::medium); }
inline Font sampleCaptionFont() { return Font::system(12, Font::Weight::medium); }

inline View sampleTitle() {
    return Text::verbatim("FASTING")
        .font(sampleTitleFont())
        .foregroundColor(Color(UIColor::label()).opacity(0.5));
}

inline View sampleCaption() {
    return Text("%@ %@", {"Ends", "18:00"})
        .font(sampleCaptionFont())
        .foregroundColor(Color(UIColor::label()).opacity(0.5))
        .lineLimit(1)
        .minimumScaleFactor(0.5);
}

// A half ring standing on the bottom edge of whatever it is offered, filled from the left.
inline View sampleArc(Color color, double progress) {
    return GeometryReader([color, progress](const GeometryProxy& proxy) {
        double width = proxy.size.width, height = proxy.size.height;
        double end =
            progress < 1 ? (progress * 180 + 180) * std::numbers::pi / 180 : 2 * std::numbers::pi;
        Path path;
        path.addArc({width * 0.5, height}, height < width * 0.5 ? height : width * 0.5,
                    std::numbers::pi, end, false);
        return Shape(path).stroke(color,
                                  StrokeStyle{12, LineCap::round, LineJoin::miter, 10, {}, 0});
    });
}

// A small widget-like view: picture in the corner, title, half ring at 50 %, a linked
// rounded rectangle and a caption, with a widget URL over all of it.
inline View sampleView() {
    Color accent = Color::named("testAccent");
    return ZStack(Alignment::topTrailing(),
                  {Image("testLeaf").offset(8, -8),
                   VStack(HorizontalAlignment::leading, 0,
                          {sampleTitle(),
                           ZStack({sampleArc(accent.opacity(0.15), 1), sampleArc(accent, 0.5)})
                               .padding(6),
                           Spacer(18),
                           Link(kSampleLinkURL,
                                {RoundedRectangle({6, 6}, RoundedCornerStyle::continuous)
                                     .fill(accent)
                                     .frame(60, 20)}),
                           sampleCaption()})
                       .widgetURL(kSampleWidgetURL)})
        .padding();
}

}  // namespace platform::ui::testing
