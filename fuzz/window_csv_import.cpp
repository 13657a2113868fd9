// Feeds arbitrary bytes to the eating-window import as CSV text. Every window it adds must
// be a finished window with a bare image name, and the export of what it added must import
// into an empty manager as the same windows, row for row. Years before 1001 are left out of
// that: the long date writes them without padding, and a year of two digits reads back as
// one of this century.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "OstrelKit/manager/WindowCSV.h"
#include "OstrelKit/manager/WindowManager.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The reader folds each carriage return before a line feed into the line feed, once, so a
// note or image name holding "\r\n" (which "\r\r\n" in the text gives) reads back with "\n"
// there.
std::string foldedLineBreaks(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) result += text[i];
    return result;
}

// A quoted field (a note or an image name) that starts or ends with a combining mark is
// written with a no-break space there, so the mark cannot take in the quote.
bool sameField(const std::optional<std::string>& read, const std::optional<std::string>& kept) {
    if (!read || !kept) return !read && !kept;
    const std::string note = foldedLineBreaks(*kept);
    const std::string space = "\u00A0";
    return *read == note || *read == space + note || *read == note + space ||
           *read == space + note + space;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const platform::Date created(725000000);
    ostrel::WindowManager manager(created);
    const auto added = manager.importData(text);
    check(manager.previousWindows().size() == added.size());
    // Every row is read as a window or counted as unreadable; the import adds some of them.
    const auto rows = ostrel::WindowCSV::read(text);
    check(rows.windows.size() + rows.unreadableRowCount == rows.rowCount);
    check(added.size() <= rows.windows.size());
    for (const auto& window : added) {
        check(window->endDate() && *window->endDate() >= window->startDate());
        if (const auto& name = window->noteImageName())
            check(ostrel::WindowCSV::noteImageName(*name) == name);
    }

    // Fewer windows conflict less: every one of them is taken again.
    const platform::Date year1001 = platform::Date::fromTimeIntervalSince1970(-30578601600);
    std::vector<std::shared_ptr<ostrel::Window>> kept;
    for (const auto& window : added)
        if (!(window->startDate() < year1001)) kept.push_back(window);

    ostrel::WindowManager again(created);
    const auto reread =
        again.importData(ostrel::WindowManager::generateTextRepresentation(kept, true));
    check(reread.size() == kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        check(reread[i]->startDate() == kept[i]->startDate());
        check(reread[i]->endDate() == kept[i]->endDate());
        check(sameField(reread[i]->noteImageName(), kept[i]->noteImageName()));
        check(sameField(reread[i]->noteText(), kept[i]->noteText()));
    }
    return 0;
}
