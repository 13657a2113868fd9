// `ostrel note set|get|clean`: the note photos of the windows.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "OstrelApp/Arguments.h"
#include "OstrelApp/CommandErrors.h"
#include "OstrelApp/Commands.h"
#include "OstrelApp/Lookups.h"
#include "OstrelApp/MainQueueWait.h"
#include "OstrelApp/Output.h"
#include "OstrelApp/StoredReads.h"
#include "OstrelApp/UserFiles.h"
#include "OstrelKit/foundation/Promise.h"
#include "OstrelKit/manager/WindowManager.h"
#include "OstrelKit/manager/WindowNoteImage.h"
#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/uikit/UIImage.h"

namespace ostrel::app {

namespace {

// Both set and get fill this one struct: file is the photo to read for set and the path to write
// for get. Exactly one subcommand runs per invocation, so the two meanings never meet.
struct NoteArguments {
    std::string date;
    std::string file;
};

// The uploads and clean-ups run in the background; the program must not end before them.
void servePendingNoteImageWork() {
    // The flag is on the heap and shared with the callback, because the wait below can throw while
    // the callback is still queued; a local flag would then be written after its stack frame is
    // gone.
    auto finished = std::make_shared<bool>(false);
    // The callback is sent to the main queue, which this same thread serves in the wait, so a
    // plain bool is enough and needs no atomic.
    pendingNoteImageWork()->notify(platform::DispatchQueue::main(),
                                   [finished] { *finished = true; });
    serveMainQueueUntil([finished] { return *finished; }, "the note image work");
}

// Reads and decodes the photo before taking the lock, so a bad file is refused without touching
// the data folder. Under the lock it then finds the window, stores the image, tells the manager,
// and waits for the background work before reporting success.
void runSet(CommandContext& context, const NoteArguments& arguments) {
    const platform::Data bytes = readUserFile(arguments.file);
    const auto image = platform::UIImage::fromData(bytes);
    if (!image) {
        // Decoding gives no reason for its failure, so the header is read to tell an oversized
        // JPEG from a file that is no JPEG. A 10000 x 8000 photo has 80,000,000 pixels and gets
        // the size message; bytes without a readable header size fall through to the general one.
        const auto size = platform::UIImage::jpegHeaderSize(bytes);
        constexpr std::size_t kLimit = platform::UIImage::kDefaultMaximumPixelCount;
        if (size && size->width * size->height > kLimit)
            throw CommandFailure(
                arguments.file + " is a JPEG image of " + std::to_string(size->width) + " x " +
                std::to_string(size->height) + " pixels, too large: a note " +
                "image may have at most " + localizedNumber(static_cast<double>(kLimit), 0, 0) +
                " pixels (64 megapixels)");
        throw CommandFailure(arguments.file + " is not a JPEG image");
    }
    // Locked before the manager is fetched, so the window is looked up and changed while the
    // folder is held.
    context.lockDataFolder();
    const auto manager = sharedWindowManager(context);
    const auto window =
        windowStartingAt(*manager, arguments.date, WindowsSearched::historyAndCurrent);
    // The name is kept from before the update because the update's outcome is judged by it alone:
    // an unchanged name counts as a failure. Replacing an existing image therefore has to give the
    // window a new name too.
    const auto before = window->noteImageName();
    updateNoteImage(*window, *image);
    if (window->noteImageName() == before)
        throw CommandFailure("the image could not be stored for the window");
    manager->eatingWindowUpdated(window, context.now());
    servePendingNoteImageWork();
    // Comes after the wait and before any output, so success is printed only once this check has
    // passed.
    context.requireStored();
    if (context.json)
        context.printJSON(
            {{"window", windowJSON(window)}, {"noteImageName", *window->noteImageName()}});
    else
        context.out << "Stored the image of " << windowText(*window) << '\n';
}

// Takes no lock, unlike runSet and runClean, as it changes no window. It waits for the image
// promise, and when no image comes it looks at the files themselves to say why.
void runGet(CommandContext& context, const NoteArguments& arguments) {
    const auto manager = sharedWindowManager(context);
    const auto window =
        windowStartingAt(*manager, arguments.date, WindowsSearched::historyAndCurrent);
    const auto promise = noteImage(*window);
    serveMainQueueUntil([promise] { return !promise->isPending(); }, "the note image");
    const auto state = promise->state();
    const auto* answer = state.value();
    // Two empty outcomes meet here: a null pointer means the promise ended without a value, and a
    // null image inside the value means it ended with nothing to show.
    if (!answer || !*answer) {
        const auto& name = window->noteImageName();
        if (!name) throw CommandFailure("the window has no note image");
        // The window names an image that neither folder gives as a JPEG.
        const auto kind = [](const std::optional<platform::URL>& url) {
            // symlink_status does not follow links, so a link counts as a link even when its
            // target is a regular file. The error_code overload keeps a failed lookup from
            // throwing, and an absent URL counts as not found.
            std::error_code error;
            return url ? std::filesystem::symlink_status(url->path(), error).type()
                       : std::filesystem::file_type::not_found;
        };
        const auto local = kind(localNoteImageURL(*window));
        const auto synced = kind(ubiquitousNoteImageURL(*window));
        using Type = std::filesystem::file_type;
        // The order decides the message. A regular file in either folder was there but unreadable;
        // failing that, a synced entry of another kind is named as such. With nothing local and a
        // link in the synced folder, the second message is given.
        if (local == Type::regular || synced == Type::regular)
            throw CommandFailure("the window's note image file " + *name +
                                 " cannot be read as a JPEG image");
        if (synced != Type::not_found)
            throw CommandFailure("the window's note image file " + *name +
                                 " is missing: the synced folder holds that name only as a link "
                                 "or another kind of file, which is not read");
        throw CommandFailure("the window's note image file " + *name +
                             " is missing: neither the documents folder nor the synced folder "
                             "holds it");
    }
    // The image is encoded anew from its decoded form, not copied, so the bytes written can differ
    // from those of the stored file.
    const auto jpeg = (*answer)->jpegData(kNoteImageCompressionQuality);
    if (!jpeg) throw CommandFailure("the note image could not be encoded");
    // Reached only with a finished encoding, so the failures above leave an existing output file
    // as it was.
    writeUserFile(arguments.file, *jpeg);
    if (context.json)
        context.printJSON({{"window", windowJSON(window)}, {"file", arguments.file}});
    else
        context.out << "Wrote the image of " << windowText(*window) << " to " << arguments.file
                    << '\n';
}

void runClean(CommandContext& context) {
    context.lockDataFolder();
    // Loaded first, so that the answer is about this state.
    (void)WindowManager::shared();
    // Asked after loading and before removing, so a refusal ends the command with each file still
    // in place.
    if (const auto refusal = noteCleanRefusal())
        throw CommandFailure("removed no note image: " + *refusal);
    WindowManager::cleanSharedManagerOrphanedNoteImages();
    servePendingNoteImageWork();
    if (context.json)
        context.printJSON({{"cleaned", true}});
    else
        context.out << "Removed the note images no window names\n";
}

}  // namespace

// Only declares the commands; the actions run later, after parsing. That is why they share
// ownership of the arguments, which would otherwise end with this function, while the context is
// held by reference and has to outlive them.
void addNoteCommand(CLI::App& program, Commands& commands) {
    CLI::App* note = program.add_subcommand("note", "The note photos of the windows");
    note->require_subcommand(1);
    auto arguments = std::make_shared<NoteArguments>();
    CommandContext& context = commands.context;
    const std::string dateHelp = "the window's start, ISO 8601, to the second";

    CLI::App* set = note->add_subcommand("set", "Store a JPEG photo as the window's note image");
    set->add_option("DATE", arguments->date, dateHelp)->required();
    set->add_option("FILE", arguments->file, "the JPEG file")->required();
    commands.add(set, [&context, arguments] { runSet(context, *arguments); });

    CLI::App* get = note->add_subcommand("get", "Write the window's note image as a JPEG file");
    get->add_option("DATE", arguments->date, dateHelp)->required();
    get->add_option("-o,--output", arguments->file, "the file to write (replaced whole)")
        ->required();
    commands.add(get, [&context, arguments] { runGet(context, *arguments); });

    CLI::App* clean =
        note->add_subcommand("clean", "Remove the note image files that no window names");
    commands.add(clean, [&context] { runClean(context); });
}

}  // namespace ostrel::app
