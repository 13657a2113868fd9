/*
 * Turns hex text and small JSON files into colours with a light and a dark value. A lookup by name
 * builds a path in the bundle's resources, then answers from a process-wide cache or, on the first
 * request for that path, parses the file and stores the outcome. One mutex guards the cache.
 */
#include "platform/uikit/UIColor.h"

#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/ResourceName.h"
#include "platform/i18n/Bundle.h"

namespace platform {

namespace {

constexpr const char* kColorsFolder = "Colors";
constexpr const char* kLightKey = "light";
constexpr const char* kDarkKey = "dark";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A missing dark value falls back to the light one, but a dark value that is present and malformed
// rejects the whole colour.
std::optional<UIColor> loadColor(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad JSON yields a discarded value, which the is_object() test then
    // turns away.
    auto json = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) return std::nullopt;
    auto lightValue = json.find(kLightKey);
    if (lightValue == json.end() || !lightValue->is_string()) return std::nullopt;
    auto light = RGBA::fromHex(lightValue->get<std::string>());
    if (!light) return std::nullopt;
    auto dark = light;
    auto darkValue = json.find(kDarkKey);
    if (darkValue != json.end()) {
        if (!darkValue->is_string()) return std::nullopt;
        dark = RGBA::fromHex(darkValue->get<std::string>());
        if (!dark) return std::nullopt;
    }
    return UIColor(*light, *dark);
}

}  // namespace

std::optional<RGBA> RGBA::fromHex(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    double components[4] = {0, 0, 0, 1};
    // Seven characters give three passes and leave alpha at 1; nine give a fourth that sets it.
    // "#FF8000" becomes 255, 128 and 0, so about 1.0, 0.502 and 0.0.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        int high = hexDigit(text[1 + i * 2]);
        int low = hexDigit(text[2 + i * 2]);
        if (high < 0 || low < 0) return std::nullopt;
        components[i] = (high * 16 + low) / 255.0;
    }
    return RGBA{components[0], components[1], components[2], components[3]};
}

std::optional<UIColor> UIColor::named(const std::string& name) {
    if (!isSafeResourceName(name)) return std::nullopt;
    auto path = Bundle::main().resourcePath() / kColorsFolder / (name + ".json");
    // Never destroyed: work on queues may still draw while the process exits.
    static auto& mutex = *new std::mutex;
    static auto& cache = *new std::map<std::filesystem::path, std::optional<UIColor>>;
    // Held while the file loads too, so two threads asking for one path cannot both read it.
    std::lock_guard lock(mutex);
    auto found = cache.find(path);
    if (found != cache.end()) return found->second;
    auto color = loadColor(path);
    // Failures are stored as well: a file added after a failed lookup stays unseen until the
    // process restarts.
    cache.emplace(path, color);
    return color;
}

UIColor UIColor::label() { return UIColor(RGBA{0, 0, 0, 1}, RGBA{1, 1, 1, 1}); }

UIColor UIColor::systemBackground() { return UIColor(RGBA{1, 1, 1, 1}, RGBA{0, 0, 0, 1}); }

}  // namespace platform
