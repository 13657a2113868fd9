/*
 * Records drawing commands into a flat list that a renderer later walks from front to end. The
 * builder tests numbers before anything is appended, so a rejected shape leaves no trace and its
 * neighbours stay. The scope calls report whether they recorded an opening, and the caller must
 * skip the closing call when they did not.
 */
#include "platform/ui/DisplayList.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
bool finiteColor(const RGBA& c) {
    return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) &&
           std::isfinite(c.alpha);
}
bool finiteStyle(const StrokeStyle& style) {
    if (!std::isfinite(style.lineWidth) || !std::isfinite(style.miterLimit) ||
        !std::isfinite(style.dashPhase))
        return false;
    // An empty dash array passes and means a solid line. One negative or non-finite length rejects
    // the whole style.
    return std::all_of(style.dash.begin(), style.dash.end(),
                       [](double d) { return std::isfinite(d) && d >= 0; });
}
}  // namespace

std::vector<LinkArea> DisplayList::links() const {
    std::vector<LinkArea> areas;
    if (widgetURL) areas.push_back({*widgetURL, Rect(0, 0, size.width, size.height)});
    for (const auto& link : itemsOf<BeginLinkItem>()) areas.push_back({link.url, link.frame});
    return areas;
}

void DisplayListBuilder::fill(Path path, RGBA color, bool evenOdd) {
    // An empty path is dropped as it would paint nothing. The tests come before the move, while
    // the path still holds its elements.
    if (path.isEmpty() || !path.isFinite() || !finiteColor(color)) return;
    list_.items.push_back(FillItem{std::move(path), color, evenOdd});
}

void DisplayListBuilder::stroke(Path path, RGBA color, const StrokeStyle& style) {
    if (path.isEmpty() || !path.isFinite() || !finiteColor(color) || !finiteStyle(style)) return;
    list_.items.push_back(StrokeItem{std::move(path), color, style});
}

void DisplayListBuilder::text(TextItem item) {
    if (item.lines.empty() || !item.frame.isFinite() || !std::isfinite(item.fontSize) ||
        !finiteColor(item.color))
        return;
    // One bad position drops the whole text, not just its line.
    for (const auto& line : item.lines)
        if (!std::isfinite(line.x) || !std::isfinite(line.baseline)) return;
    list_.items.push_back(std::move(item));
}

void DisplayListBuilder::image(ImageItem item) {
    if (!item.frame.isFinite()) return;
    list_.items.push_back(std::move(item));
}

bool DisplayListBuilder::pushClip(Path path) {
    // An empty path is let through, unlike in fill: as a clip it hides all that follows until the
    // pop.
    if (!path.isFinite()) return false;
    list_.items.push_back(PushClipItem{std::move(path)});
    return true;
}

void DisplayListBuilder::popClip() { list_.items.push_back(PopClipItem{}); }

bool DisplayListBuilder::pushOpacity(double opacity) {
    // The test must come before the clamp, which would hand NaN on unchanged; 1.5 is recorded as
    // 1.
    if (!std::isfinite(opacity)) return false;
    list_.items.push_back(PushOpacityItem{std::clamp(opacity, 0.0, 1.0)});
    return true;
}

void DisplayListBuilder::popOpacity() { list_.items.push_back(PopOpacityItem{}); }

bool DisplayListBuilder::beginLink(std::string url, Rect frame) {
    if (!frame.isFinite()) return false;
    list_.items.push_back(BeginLinkItem{std::move(url), frame});
    return true;
}

void DisplayListBuilder::endLink() { list_.items.push_back(EndLinkItem{}); }

void DisplayListBuilder::setWidgetURL(std::string url) {
    // The first URL set wins; later calls change nothing.
    if (!list_.widgetURL) list_.widgetURL = std::move(url);
}

}  // namespace platform::ui
