// Lays out and renders a view the size of a large widget (rings, a card, a weekly chart:
// about sixty views) to PNG at scale 2.
#include <benchmark/benchmark.h>

#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/PngRenderer.h"
#include "platform/ui/Views.h"

namespace {

using namespace platform::ui;
using platform::RGBA;
using platform::UIColor;

constexpr double kPi = std::numbers::pi;
const Color kLabel = Color(UIColor::label());
const Color kEating = Color(RGBA{0.2, 0.7, 0.4, 1});
const Color kFasting = Color(RGBA{0.9, 0.4, 0.1, 1});
const Color kWater = Color(RGBA{0.2, 0.5, 0.9, 1});
const Color kTint = Color(RGBA{0.93, 0.93, 0.95, 1});

// Returns a plain view, so callers chain lineLimit, padding and the like after it. The opacity
// thins the label colour: 0.5 marks secondary text, and ring passes 1 for its main value.
View caption(const std::string& text, double size, Font::Weight weight, double opacity) {
    return Text::verbatim(text)
        .font(Font::system(size, weight))
        .foregroundColor(kLabel.opacity(opacity));
}

// Strokes the upper half of a circle from its left end, as far round as progress says. A progress
// of 1 or more is held at the right end; a negative one is not clamped, so callers pass 0 or
// above.
View arc(Color color, double progress) {
    return GeometryReader([color, progress](const GeometryProxy& proxy) {
        // The size is known only at layout, so the path is built inside the reader and built again
        // on each layout pass.
        double w = proxy.size.width, h = proxy.size.height;
        Path path;
        // The centre sits in the middle of the bottom edge, and the radius is the smaller of the
        // height and half the width, so the half circle fits either way: 140 by 50 gives 50, 80 by
        // 50 gives 40. Progress maps to 180 degrees plus 180 times its value, so 0.62 ends at
        // 291.6 degrees and 0.4 at 252.
        path.addArc({w * 0.5, h}, h < w * 0.5 ? h : w * 0.5, kPi,
                    progress < 1 ? (progress * 180 + 180) * kPi / 180 : 2 * kPi, false);
        // The stroke is 12 wide and centred on the path, so 6 of it falls outside the radius, and
        // the round caps reach 6 past the ends. The padding of 6 in ring makes room for both;
        // change the two together.
        return Shape(path).stroke(color,
                                  StrokeStyle{12, LineCap::round, LineJoin::miter, 10, {}, 0});
    });
}

View ring(const std::string& title, Color color, double progress, const std::string& inner,
          const std::string& value, const std::string& bottom) {
    // Layers are drawn in list order: the full track at 15 percent opacity, the progress arc over
    // it, then the texts. The leading Spacer pushes the two captions down to the open base of the
    // arc. The scale factor lets a long text shrink to half size, 17 down to 8.5 for the value,
    // within its one line.
    return VStack(HorizontalAlignment::leading, 0,
                  {caption(title, 11, Font::Weight::medium, 0.5),
                   ZStack({ZStack({arc(color.opacity(0.15), 1), arc(color, progress)}).padding(6),
                           VStack(HorizontalAlignment::center, 0,
                                  {Spacer(),
                                   caption(inner, 12, Font::Weight::medium, 0.5)
                                       .lineLimit(1)
                                       .minimumScaleFactor(0.5)
                                       .padding(Edge::horizontal, 16),
                                   caption(value, 17, Font::Weight::bold, 1)
                                       .lineLimit(1)
                                       .minimumScaleFactor(0.5)
                                       .padding(Edge::horizontal, 12)})}),
                   Spacer(6),
                   Text("%@ %@", {"Ends", bottom})
                       .font(Font::system(12, Font::Weight::medium))
                       .foregroundColor(kLabel.opacity(0.5))
                       .lineLimit(1)
                       .minimumScaleFactor(0.5)});
}

// Draws sample data in three layers over one canvas, with a column of scale labels on the left and
// a row of week labels below. The labels are fixed texts and are not computed from the weights.
View chart() {
    // These serve both as the items of ForEach and as indexes into weights, so the two lists must
    // stay the same length. The line loop and the grid also count to five on their own.
    std::vector<int> bars = {0, 1, 2, 3, 4};
    // Fractions of the canvas height measured from the top, so a larger number is drawn lower: 0.4
    // in a height of 200 lies at 80.
    std::vector<double> weights = {0.4, 0.55, 0.5, 0.3, 0.35};
    // Captured by value because the closure runs during layout, after chart() has returned;
    // references to the local vectors would dangle by then. The nested closures copy for the same
    // reason.
    View canvas = GeometryReader([=](const GeometryProxy& proxy) {
        double w = proxy.size.width, h = proxy.size.height;
        Path grid;
        // Five lines bound four gaps, so the first and last lie on the edges: a height of 200
        // gives 0, 50, 100, 150 and 200.
        for (int i = 0; i < 5; ++i) {
            grid.move({0, h / 4 * i});
            grid.addLine({w, h / 4 * i});
        }
        View line = GeometryReader([=](const GeometryProxy& inner) {
            Path path;
            // Five points span four steps. The width is the one left after the horizontal padding
            // of 20 added below, which the line and the bars share so that their steps are equal.
            double step = inner.size.width / 4;
            // A path needs a start before its first addLine. The loop begins at the same point, so
            // its first segment has no length and the visible line starts with k = 1.
            path.move({5, weights[0] * inner.size.height});
            for (int k = 0; k < 5; ++k)
                path.addLine({step * k + 5, weights[k] * inner.size.height});
            return Shape(path).stroke(kEating, StrokeStyle(3));
        });
        View pairs = GeometryReader([=](const GeometryProxy& inner) {
            return ForEach(bars, [=](int i) {
                // Taken from the outer reader, so that bar lengths and marker offsets use the full
                // canvas height, as the line does.
                double H = inner.size.height;
                return GeometryReader([=](const GeometryProxy&) {
                           // The bars take 0.25 and 0.4 of the height, 130 of 200 together. The
                           // marker is shifted from the middle, hence the 0.5 taken off its
                           // weight: 0.4 gives -20 in a height of 200, which is 80 from the top,
                           // level with the line. Its inner circle of 10 over one of 16 leaves a
                           // rim 3 wide.
                           return ZStack({VStack(HorizontalAlignment::center, 0,
                                                 {RoundedRectangle({6, 6})
                                                      .frame(10, H * 0.25)
                                                      .foregroundColor(kEating),
                                                  RoundedRectangle({6, 6})
                                                      .frame(10, H * 0.4)
                                                      .foregroundColor(kFasting)}),
                                          ZStack({Circle().fill(kEating).frame(16, std::nullopt),
                                                  Circle()
                                                      .fill(Color(UIColor::systemBackground()))
                                                      .frame(10, std::nullopt)})
                                              .offset(0, (weights[i] - 0.5) * H)});
                       })
                    .frame(10, std::nullopt)
                    .offset(inner.size.width / 4 * i - 5, 0);
            });
        });
        // The order decides what covers what: the grid lies lowest, then the line, then the bars
        // with their markers, whose background-coloured centres hide the line behind them.
        return ZStack({Shape(grid).stroke(kTint, StrokeStyle(1)),
                       line.padding(Edge::horizontal, 20),
                       Group({pairs}).padding(Edge::horizontal, 20)});
    });
    std::vector<std::string> scale = {"78", "75", "72", "69", "66"};
    std::vector<std::string> weeks = {"W1", "W2", "W3", "W4", "W5"};
    // The clear rectangle takes up whatever height is offered, so the labels share the column
    // evenly, while fixedSize holds the width to the text. The week row below does the same with
    // the axes swapped.
    View left = VStack(ForEach(scale, [](const std::string& s) {
                           return ZStack({Rectangle().fill(Color::clear()),
                                          caption(s, 10, Font::Weight::medium, 0.5)})
                               .fixedSize(true, false);
                       }).flatten());
    View bottom = HStack(ForEach(weeks, [](const std::string& s) {
                             return ZStack({Rectangle().fill(Color::clear()),
                                            caption(s, 10, Font::Weight::medium, 0.5)
                                                .lineLimit(1)
                                                .minimumScaleFactor(0.5)})
                                 .fixedSize(false, true);
                         }).flatten());
    // The offset moves the drawn labels up by 14 without changing the space they take, so the
    // canvas beside them stays where it is.
    return HStack({left.offset(0, -14).padding(2), VStack({canvas, bottom})});
}

// Builds the whole tree without laying it out; sizes and the reader closures come into play in
// makeDisplayList.
View largeWidget() {
    View rings =
        ZStack({Image("leaf2").offset(-9, -30),
                HStack({Link("ostrel://largeWidgetFPStatus",
                             {ring("FASTING", kFasting, 0.62, "Remaining", "5h 12m", "20:00")})
                            .padding(EdgeInsets{15, 15, 8, 15}),
                        Link("ostrel://largeWidgetWater",
                             {ring("DAILY WATER GOAL", kWater, 0.4, "Goal 2L", "0.8L", "40%")})
                            .padding(EdgeInsets{15, 15, 8, 15})})});
    // The background must come before the clip, or the tint would keep square corners. The image
    // takes 40 plus 5 of padding on either side, which is the height of 50 the card is given
    // below. The trailing Spacer keeps the content at the left.
    View card = HStack(VerticalAlignment::center, 5,
                       {Image("stage4").resizable().frame(40, 40).padding(5),
                        VStack(HorizontalAlignment::leading, 2,
                               {Text("%@ %@", {"Body status", "16h"})
                                    .font(Font::system(12, Font::Weight::bold))
                                    .lineLimit(1)
                                    .minimumScaleFactor(0.5),
                                caption("Fat burning", 12, Font::Weight::medium, 0.5)
                                    .lineLimit(1)
                                    .minimumScaleFactor(0.5)}),
                        Spacer()})
                    .background(kTint)
                    .clipShape(RoundedRectangle({10, 10}, RoundedCornerStyle::continuous));
    // The chart has no height of its own, so it gets what the rings, the card and the heading
    // leave over.
    return VStack(
        HorizontalAlignment::leading, 0,
        {rings,
         Link("ostrel://largeWidgetBodyStatus", {card.frame(std::nullopt, 50)})
             .padding(Edge::horizontal, 12),
         Link("ostrel://largeWidgetWeight", {Text::verbatim("Weekly progress")
                                                 .font(Font::system(14, Font::Weight::bold))
                                                 .padding(EdgeInsets{5, 15, 0, 15}),
                                             chart().padding(EdgeInsets{14, 15, 15, 15})})});
}

// In points; at scale 2 the picture is 676 by 708 pixels.
constexpr platform::ui::Size kLargeWidget{338, 354};

// Each repetition first lays the view out once untimed: the first layout in a process loads
// the fonts, which took longer than all the timed runs of a short repetition together.
void BM_LayoutLargeWidget(benchmark::State& state) {
    // Built outside the loop, so the figure covers layout alone and not the making of the tree.
    View view = largeWidget();
    benchmark::DoNotOptimize(makeDisplayList(view, kLargeWidget));
    for (auto _ : state) benchmark::DoNotOptimize(makeDisplayList(view, kLargeWidget));
}
// Fixed counts, so that the short runs CI makes time enough work to give a steady figure.
BENCHMARK(BM_LayoutLargeWidget)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LayoutAndRenderLargeWidgetPNG(benchmark::State& state) {
    View view = largeWidget();
    // Runs both stages once untimed, so what drawing sets up on first use stays out of the figure
    // too.
    benchmark::DoNotOptimize(renderPNG(makeDisplayList(view, kLargeWidget), {2, RGBA{1, 1, 1, 1}}));
    for (auto _ : state) {
        // Laid out afresh in each iteration, so the figure holds layout, drawing and encoding; the
        // layout benchmark above tells how much of it is layout.
        auto list = makeDisplayList(view, kLargeWidget);
        auto png = renderPNG(list, {2, RGBA{1, 1, 1, 1}});
        benchmark::DoNotOptimize(png);
    }
}
// Five repetitions of 20 make 100 timed pictures, and the untimed pass runs again at the start of
// each repetition.
BENCHMARK(BM_LayoutAndRenderLargeWidgetPNG)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
