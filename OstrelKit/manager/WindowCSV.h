#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OstrelKit/schedules/Window.h"

namespace ostrel {

// The eating-window CSV text's fixed parts, and the reading of its image field.
struct WindowCSV {
    // An absent note or note image.
    static constexpr const char* kAbsentMarker = "n/a";
    static constexpr const char* kNoteImageSuffix = ".jpg";
    // The longest file name the file systems here hold.
    static constexpr std::size_t kMaximumFileNameBytes = 255;

    // The note image name an image field gives, ".jpg" appended unless it ends so; none
    // for "n/a", and none unless both the field and the name are a bare file name (not
    // empty, not "." or "..", no "/", "\\" or NUL, at most 255 bytes), since the name is
    // used as a file's name in the note image folders.
    static std::optional<std::string> noteImageName(std::string_view field);

    // A row of a CSV text that reads as a window which could not be stored, counted from 1
    // after the header row, with the reason.
    struct UnstorableRow {
        std::size_t number;
        std::string reason;
    };
    // The first such row of the text, read as importData reads it; none when every window
    // it reads could be stored.
    static std::optional<UnstorableRow> firstUnstorableRow(std::string_view text);

    // The rows of an eating-window CSV text, read as the import reads them.
    struct Rows {
        // The window of each row that reads as one, in row order.
        std::vector<std::shared_ptr<Window>> windows;
        // The data rows (the header row not counted), and those that gave no window.
        std::size_t rowCount = 0;
        std::size_t unreadableRowCount = 0;
        // CSVParser::unclosedQuoteLine: the rest of the text became one row's fields.
        std::optional<std::int64_t> unclosedQuoteLine;
    };
    // Reads the text (current time zone, en-US formats); touches no manager. Any thread.
    static Rows read(std::string_view text);
};

}  // namespace ostrel
