#pragma once
// The station's catalogue: every write goes into a durable queue and a worker thread of its own
// takes it to the store (the SQLite file in the data root, or the clinic's server), so no write
// ever waits on the frame loop for a locked file or a server that is away.
//
// A write returns as soon as the worker has it in memory; the worker first puts it into the queue
// file (SQLite, <data root>/catalogue-queue.db, synchronous=FULL), then applies the queued changes
// to the store in their order, each once: every change carries the queue's random ID and its
// number, and the store keeps the numbers it applied in the same transaction, so a change sent
// again after a connection broke mid-commit is not applied twice. The worker sends what waits at
// the next change, every `retrySeconds`, and when a program opens the queue (footctl trials).
// A store that failed is opened anew before the next change. A change the store refuses (a
// recording that has a trial already) is kept aside in the queue file's `refused` table and logged.
//
// Reads go to the store (a connection of their own) and show the changes that wait laid over its
// answer, so the station lists the trial it just recorded while the store is away.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recordings/catalogue.h"

struct sqlite3;

namespace footstation {

class QueuedCatalogue final : public Catalogue {
public:
    static constexpr const char* kFileName = "catalogue-queue.db";
    static std::filesystem::path PathIn(const std::filesystem::path& dataRoot) { return dataRoot / kFileName; }

    // Opens a store: one for the worker, one for the reads, again after each failure.
    using Opener = std::function<std::unique_ptr<CatalogueStore>()>;

    struct Settings {
        double retrySeconds = 2.0;  // how often the worker tries again while changes wait
        // How long the reads answer "cannot be read" without asking again once the store failed:
        // a screen that lists trials never waits for an absent server at every refresh.
        double readRetrySeconds = 10.0;
    };

    QueuedCatalogue(std::filesystem::path queueFile, Opener open, Settings settings);
    QueuedCatalogue(std::filesystem::path queueFile, Opener open) : QueuedCatalogue(std::move(queueFile), std::move(open), Settings{}) {}
    // Stops the worker; what it has not sent stays in the queue file for the next start.
    ~QueuedCatalogue() override;
    QueuedCatalogue(const QueuedCatalogue&) = delete;
    QueuedCatalogue& operator=(const QueuedCatalogue&) = delete;

    std::string SaveSubject(const Subject& subject) override;
    std::optional<Subject> FindSubject(const std::string& id) override;
    std::vector<Subject> Subjects(const std::string& search = "") override;
    // Asks the store (and the changes that wait) whether the subject has trials first.
    std::string DeleteSubject(const std::string& id) override;
    std::string BeginTrial(const Trial& trial) override;
    std::string CompleteTrial(const std::string& recording, double durationS, const std::string& silentSpans = "") override;
    std::optional<Trial> FindTrial(const std::string& recording) override;
    std::string DeleteTrial(const std::string& recording) override;
    std::vector<Trial> Trials(const TrialFilter& filter = {}) override;
    std::string ReadError() const override;

    TrialWriteState TrialState(const std::string& recording) const override;
    std::size_t Waiting() const override;
    std::string Problem() const override;
    std::string LastRefusal() const override;
    // What an opening of the store found (a damaged file kept aside), until the program ends.
    std::string Notice() const override;
    std::size_t Refused() const;

    // Waits until nothing waits (true), or the store failed once more since the call, or `timeout`.
    bool Drain(std::chrono::milliseconds timeout);

private:
    struct Entry {
        std::uint64_t ticket = 0;
        std::int64_t seq = 0;  // 0 until it is in the queue file
        CatalogueChange change;
    };
    std::string Queue(CatalogueChange change);
    void Work();
    bool OpenQueue();
    void LoadQueued();
    bool Persist();
    void SendQueued();
    void SetProblem(const std::string& problem);
    void KeepNotice(const CatalogueStore& store);
    std::vector<CatalogueChange> PendingChanges() const;
    CatalogueStore* Reader();
    void NoteReadError(const std::string& e);

    const std::filesystem::path queueFile_;
    const Opener open_;
    const Settings settings_;

    // Shared with the worker.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    mutable std::condition_variable idle_;
    bool loaded_ = false;
    std::vector<Entry> pending_;  // in order: in the queue file (seq > 0) or on the way to it
    std::map<std::string, std::string> refusedTrials_;  // recording → the store's reason
    std::size_t refused_ = 0;
    std::string problem_;
    std::string lastRefusal_;
    std::string notice_;
    std::uint64_t failures_ = 0;
    std::uint64_t nextTicket_ = 1;
    bool woken_ = false;
    bool stop_ = false;

    // The worker's own.
    sqlite3* queue_ = nullptr;
    std::string origin_;
    std::unique_ptr<CatalogueStore> store_;
    std::thread worker_;

    // The reads'.
    mutable std::mutex readMutex_;
    std::unique_ptr<CatalogueStore> reader_;
    std::chrono::steady_clock::time_point readerFailedAt_{};
    std::string readError_;
};

}  // namespace footstation
