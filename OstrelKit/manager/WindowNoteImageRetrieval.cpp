/*
 * Finds a note image in the local file or, failing that, through metadata queries on the ubiquity
 * container. A fetch registers an observer and starts a query; the gathering notification arrives
 * on the main queue and the results are evaluated on a global queue. Evaluation either answers the
 * fetch's promise or asks for the download and starts another query, whose answer is passed back
 * to the earlier promise. Queries are stopped and promises with a query are settled on the main
 * queue. The observer table and the policy are shared between threads, each behind its own mutex.
 */
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "OstrelKit/foundation/LoggingManager.h"
#include "OstrelKit/foundation/ValueDescription.h"
#include "OstrelKit/manager/StubbedNoteImages.h"
#include "OstrelKit/manager/WindowNoteImage.h"
#include "platform/core/Error.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/files/FileManager.h"
#include "platform/files/NSMetadataQuery.h"
#include "platform/files/NotificationCenter.h"

namespace ostrel {

namespace {

using platform::DispatchQoS;
using platform::DispatchQueue;
using platform::NotificationCenter;
using platform::NSMetadataQuery;
using platform::UIImage;
using platform::URL;

using FetchPromise = Promise<WindowFetchResult>;

// Each running query with the observer of its gathering notification; while the entry
// exists the observer keeps the query, the promise and the name alive. Fetches may start on
// any thread, hence the lock.
class MetadataQueryObservers {
  public:
    void insert(const std::shared_ptr<NSMetadataQuery>& query,
                NotificationCenter::ObserverToken token) {
        std::lock_guard lock(mutex_);
        observers_[query] = std::move(token);
    }
    // The token of the query, taken out of the table; null when there is none.
    NotificationCenter::ObserverToken take(const std::shared_ptr<NSMetadataQuery>& query) {
        // Lookup and removal happen under one lock, so a token is handed out once; a second call
        // for the same query gets null and has no observer to remove.
        std::lock_guard lock(mutex_);
        auto found = observers_.find(query);
        if (found == observers_.end()) return nullptr;
        auto token = std::move(found->second);
        observers_.erase(found);
        return token;
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return observers_.size();
    }

  private:
    mutable std::mutex mutex_;
    // Keyed by the query object and not by the file name, so several fetches of the same image
    // keep separate entries.
    std::map<std::shared_ptr<NSMetadataQuery>, NotificationCenter::ObserverToken> observers_;
};

// Never destroyed, as the policy below: downloads on queues may still ask while the process
// exits.
MetadataQueryObservers& metadataQueryObservers() {
    static auto& observers = *new MetadataQueryObservers;
    return observers;
}

// The policy is read and replaced as a whole under the mutex, so a fetch cannot start with one
// field of the old policy and one of the new.
struct PolicyHolder {
    std::mutex mutex;
    NoteImageDownloadPolicy policy;
};

PolicyHolder& policyHolder() {
    static auto& holder = *new PolicyHolder;
    return holder;
}

// One query of a fetch's chain: the name, whether to download, which query of the chain
// this is, and the promise of the whole chain's first fetch.
struct Fetch {
    std::string name;
    bool downloadIfNeeded;
    // Counted from 1 and compared with the policy's maximumQueries.
    int queryNumber;
    // A copy taken when the chain began and passed from query to query, so a policy set later
    // leaves running chains alone.
    NoteImageDownloadPolicy policy;
    std::shared_ptr<NSMetadataQuery> query;
    // Each query has a promise of its own; queryAgain links it to the promise of the query before.
    std::shared_ptr<FetchPromise> promise;
};

// Declared early because the calls form a circle: startFetch leads to evaluate, evaluate to
// queryAgain, and queryAgain back to startFetch.
std::shared_ptr<FetchPromise> startFetch(const std::optional<std::string>& noteImageName,
                                         bool downloadIfNeeded, int queryNumber,
                                         NoteImageDownloadPolicy policy);

// Stops the query, drops its observer and answers, all on the main queue.
void finish(const std::shared_ptr<Fetch>& fetch, WindowFetchResult result, bool answer) {
    // The captured fetch keeps the query and the promise alive after the table entry is gone. The
    // observer is removed before the promise is fulfilled, so whoever receives the answer no
    // longer finds this query in the observer count.
    DispatchQueue::main()->async([fetch, result = std::move(result), answer] {
        fetch->query->stop();
        if (auto token = metadataQueryObservers().take(fetch->query)) {
            NotificationCenter::defaultCenter().removeObserver(token);
        }
        // With answer false only the query is closed: the result is ignored and the promise stays
        // pending for the next query.
        if (answer && fetch->promise->isPending()) fetch->promise->fulfill(result);
    });
}

// The next query of the chain, whose answer becomes this fetch's.
void queryAgain(const std::shared_ptr<Fetch>& fetch, platform::DispatchTime at) {
    DispatchQueue::main()->asyncAfter(at, [fetch] {
        auto promise = fetch->promise;
        // Downloading is passed as true because only a fetch that allows it gets here. Answers
        // travel back one link at a time: the third query's fulfils the second's promise, which
        // fulfils the first's, the one the caller holds.
        startFetch(fetch->name, true, fetch->queryNumber + 1, fetch->policy)
            ->then(DispatchQueue::main(), [promise](const WindowFetchResult& result) {
                if (promise->isPending()) promise->fulfill(result);
            });
    });
}

// Gives none when the attribute is missing, holds another type or is not a file URL; evaluate then
// answers imageNotFound.
std::optional<URL> fileURLOf(const platform::NSMetadataItem& item) {
    auto value = item.valueForAttribute(platform::NSMetadataItemURLKey);
    if (!value) return std::nullopt;
    const URL* url = std::get_if<URL>(&*value);
    if (url == nullptr || !url->isFileURL()) return std::nullopt;
    return *url;
}

std::string downloadingStatusOf(const platform::NSMetadataItem& item) {
    auto value = item.valueForAttribute(platform::NSMetadataUbiquitousItemDownloadingStatusKey);
    const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
    // A missing status counts as not downloaded, which leads to a download request and not to a
    // read of a file that may not be here.
    return text ? *text : platform::NSMetadataUbiquitousItemDownloadingStatusNotDownloaded;
}

// The gathered results, read on the default global queue.
void evaluate(const std::shared_ptr<Fetch>& fetch) {
    const auto items = fetch->query->results();
    if (items.empty()) return finish(fetch, WindowFetchResult::imageNotFound(), true);
    // Only the first match is looked at, even if the query gathered several.
    const auto url = fileURLOf(items.front());
    if (!url) return finish(fetch, WindowFetchResult::imageNotFound(), true);
    const std::string status = downloadingStatusOf(items.front());

    if (status == platform::NSMetadataUbiquitousItemDownloadingStatusNotDownloaded) {
        if (!fetch->downloadIfNeeded) {
            return finish(fetch, WindowFetchResult::imageExistsButNotDownloaded(), true);
        }
        try {
            // This only asks for the download and does not wait for it. It is repeated by each
            // query of the chain that still finds the file missing.
            platform::FileManager::defaultManager().startDownloadingUbiquitousItem(*url);
        } catch (const platform::Error&) {
            LoggingManager::shared()->log(kDownloadFailedMessage +
                                          describeError(std::current_exception()));
            return finish(fetch, WindowFetchResult::imageExistsButNotDownloaded(), true);
        }
        // Taken right after the request, so the interval runs from there and not from the moment
        // the main queue gets round to scheduling.
        const auto askedAt = platform::DispatchTime::now();
        // A download that never completes must not keep the fetch, its query and whoever
        // waits on it for ever.
        if (fetch->queryNumber >= fetch->policy.maximumQueries) {
            // With the defaults the 120th query ends the chain, after 119 waits of at least 0.5 s,
            // or 59.5 s in all. The download has been requested once more by then, so a later
            // fetch may find the file. A maximum of 1 allows a single query.
            return finish(fetch, WindowFetchResult::imageExistsButNotDownloaded(), true);
        }
        // Queued on the main queue before the next query is scheduled, so this query's observer is
        // gone by the time its successor starts.
        finish(fetch, WindowFetchResult::imageNotFound(), false);
        return queryAgain(fetch, askedAt + fetch->policy.queryInterval);
    }

    // Both states mean that there are bytes on this device to read; a downloaded file may be older
    // than the cloud's, a current one is not.
    if (status == platform::NSMetadataUbiquitousItemDownloadingStatusCurrent ||
        status == platform::NSMetadataUbiquitousItemDownloadingStatusDownloaded) {
        platform::Data data;
        try {
            data = platform::contentsOfRegularFile(*url);
        } catch (const platform::Error&) {
            return finish(fetch, WindowFetchResult::imageExistsButNotDownloaded(), true);
        }
        auto image = UIImage::fromData(data);
        // Checked before the write below, so bytes that do not decode never replace the local
        // copy.
        if (!image) return finish(fetch, WindowFetchResult::imageExistsButNotDownloaded(), true);
        // A demo name resolves to a stock image in the bundle, which must not be written over.
        if (!StubbedNoteImages::isStubbedNoteImageName(fetch->name)) {
            if (auto local = localNoteImageURL(fetch->name)) {
                try {
                    platform::writeAtomically(data, *local);
                } catch (const platform::Error&) {
                    // The image is answered all the same; the next read tries iCloud again.
                }
            }
        }
        return finish(fetch, WindowFetchResult::imageDownloaded(std::move(image)), true);
    }

    // A status that matches none of the known ones ends the chain here instead of being queried
    // again.
    LoggingManager::shared()->log(kUnhandledDownloadingStatusMessage + status);
    finish(fetch, WindowFetchResult::imageExistsButNotDownloaded(), true);
}

std::shared_ptr<FetchPromise> startFetch(const std::optional<std::string>& noteImageName,
                                         bool downloadIfNeeded, int queryNumber,
                                         NoteImageDownloadPolicy policy) {
    auto promise = FetchPromise::make(kFetchNoteImagePurpose);
    if (!noteImageName || !platform::FileManager::isBareFileName(*noteImageName)) {
        // The promise is already fulfilled when it is returned; no query or observer is created
        // for such a name.
        promise->fulfill(WindowFetchResult::imageNotFound());
        return promise;
    }
    auto query = std::make_shared<NSMetadataQuery>();
    query->setPredicate(
        platform::NSPredicate::equalTo(platform::NSMetadataItemFSNameKey, *noteImageName));
    query->setSearchScopes({platform::NSMetadataQueryUbiquitousDataScope});
    auto fetch = std::make_shared<Fetch>(
        Fetch{*noteImageName, downloadIfNeeded, queryNumber, policy, query, promise});
    // The observer is tied to this query object, so the notifications of other fetches running at
    // the same time do not reach it.
    auto token = NotificationCenter::defaultCenter().addObserver(
        platform::NSMetadataQueryDidFinishGatheringNotification, query.get(), DispatchQueue::main(),
        [fetch](const platform::Notification&) {
            // Evaluation reads and writes files, so it leaves the main queue, on which the
            // notification is delivered.
            DispatchQueue::global(DispatchQoS::default_)->async([fetch] { evaluate(fetch); });
        });
    metadataQueryObservers().insert(query, std::move(token));
    // Started last: if the query gathered before the observer was added, its notification would be
    // missed and the promise never settled, and finish needs the table entry to remove the
    // observer.
    query->start();
    return promise;
}

}  // namespace

std::string WindowFetchResult::description() const {
    switch (kind_) {
        case Kind::imageDownloaded:
            return "imageDownloaded";
        case Kind::imageNotFound:
            return "imageNotFound";
        case Kind::imageExistsButNotDownloaded:
            return "imageExistsButNotDownloaded";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

NoteImageDownloadPolicy noteImageDownloadPolicy() {
    auto& holder = policyHolder();
    std::lock_guard lock(holder.mutex);
    return holder.policy;
}

void setNoteImageDownloadPolicy(NoteImageDownloadPolicy policy) {
    auto& holder = policyHolder();
    std::lock_guard lock(holder.mutex);
    holder.policy = policy;
}

std::size_t metadataQueryObserverCount() { return metadataQueryObservers().size(); }

std::shared_ptr<Promise<WindowFetchResult>> fetchNoteImageFromICloud(
    const std::optional<std::string>& noteImageName, bool downloadIfNeeded) {
    // The first query of a chain has the number 1; the policy in force at this moment holds for
    // all its successors.
    return startFetch(noteImageName, downloadIfNeeded, 1, noteImageDownloadPolicy());
}

std::shared_ptr<Promise<std::shared_ptr<UIImage>>> noteImage(const Window& window) {
    auto promise = Promise<std::shared_ptr<UIImage>>::make(kRetrieveNoteImagePurpose);
    // The capture reads the name on the caller's thread, before the job is queued, so the job
    // never touches the window.
    DispatchQueue::global(DispatchQoS::default_)->async([promise, name = window.noteImageName()] {
        if (auto local = localNoteImageURL(name)) {
            std::shared_ptr<UIImage> image;
            try {
                // Data that cannot be decoded gives a null image and leads to the container, just
                // as an unreadable file does.
                image = UIImage::fromData(platform::contentsOfFile(*local));
            } catch (const platform::Error&) {
                // Not here: the container may have it.
            }
            if (image) {
                DispatchQueue::main()->async([promise, image] {
                    if (promise->isPending()) promise->fulfill(image);
                });
                return;
            }
        }
        DispatchQueue::main()->async([promise, name] {
            fetchNoteImageFromICloud(name, true)
                ->then(DispatchQueue::main(), [promise](const WindowFetchResult& result) {
                    // Both imageNotFound and imageExistsButNotDownloaded carry a null image, so a
                    // caller here cannot tell them apart; fetchNoteImageFromICloud can.
                    if (promise->isPending()) promise->fulfill(result.image());
                });
        });
    });
    return promise;
}

}  // namespace ostrel
