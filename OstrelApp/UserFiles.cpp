#include "OstrelApp/UserFiles.h"

#include "OstrelApp/CommandErrors.h"
#include "OstrelKit/foundation/ErrorDescriptions.h"
#include "platform/files/FileManager.h"

namespace ostrel::app {

platform::Data readUserFile(const std::string& file) {
    try {
        return platform::contentsOfFile(platform::URL::fileURL(file));
    } catch (const platform::Error& error) {
        throw CommandFailure("cannot read " + file + ": " + legibleLocalizedDescription(error));
    }
}

void writeUserFile(const std::string& file, const platform::Data& bytes) {
    try {
        platform::writeAtomically(bytes, platform::URL::fileURL(file));
    } catch (const platform::Error& error) {
        throw CommandFailure("cannot write " + file + ": " + legibleLocalizedDescription(error));
    }
}

}  // namespace ostrel::app
