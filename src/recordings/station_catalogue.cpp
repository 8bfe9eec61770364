/*
 * Turns the station's catalogue settings into a queued catalogue ready for use. The settings are
 * checked first, then wrapped into an opener, a function that builds the actual store when it is
 * called, and the queue in the data root is given that opener. An empty URL leads to the SQLite
 * file, any other URL to PostgreSQL where the build supports it. Openers hold copies of what they
 * need, so they can be run again long after the call that made them.
 */
#include "recordings/station_catalogue.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "core/log.h"
#include "platform/folders.h"
#include "recordings/sqlite_catalogue.h"
#ifdef FOOTSTATION_HAVE_POSTGRES
#include "recordings/postgres_catalogue.h"
#endif

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace footstation {

namespace {

#ifdef FOOTSTATION_HAVE_POSTGRES
// Also the size of the read buffer: a file of exactly 4096 bytes is accepted, one of 4097 is
// refused.
constexpr std::size_t kPasswordFileLimit = 4096;

// The password file's first line; `error` says why there is none.
std::string ReadPasswordFile(const std::filesystem::path& path, std::string& error) {
    const std::string name = PathToUtf8(path);
#ifndef _WIN32
    // Opened without following a FIFO's writer or a device: a regular file, its owner's alone.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = "the catalogue's password file " + name + " cannot be read";
        return "";
    }
    // The checks run on the open descriptor, so they concern the very file that is read, whatever
    // the path names by then. Mode 0640 masked with 077 leaves 040 and is refused; 0600 leaves 0
    // and passes.
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "the catalogue's password file " + name + " is not a regular file";
    } else if ((st.st_mode & 077) != 0) {
        error = "the catalogue's password file " + name + " can be read by others: allow its owner alone (chmod 600)";
    } else if (static_cast<std::size_t>(st.st_size) > kPasswordFileLimit) {
        error = "the catalogue's password file " + name + " is too large for a password";
    } else {
        char buffer[kPasswordFileLimit];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) error = "the catalogue's password file " + name + " cannot be read";
        else text.assign(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Tested after the close, so that a refused file does not leak its descriptor.
    if (!error.empty()) return "";
#else
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && text.empty()) {
        error = "the catalogue's password file " + name + " cannot be read";
        return "";
    }
#endif
    // Cuts at the first line end of either kind: "abc\r\n" gives "abc". A file that begins with a
    // line break comes out empty and is reported as holding no password.
    const auto end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    if (text.empty()) error = "the catalogue's password file " + name + " holds no password";
    return text;
}

    // A store that cannot be opened, with the reason.
struct Failed final : CatalogueStore {
        std::string why;
        bool ok() const override { return false; }
        const std::string& error() const override { return why; }
        // Retry, not a refusal: the trouble lies in reaching the store and says nothing against
        // the change itself.
        ApplyResult Apply(const CatalogueChange&) override { return {ApplyOutcome::Retry, why}; }
        std::optional<Subject> FindSubject(const std::string&) override { return std::nullopt; }
        std::vector<Subject> Subjects(const std::string&) override { return {}; }
        std::optional<Trial> FindTrial(const std::string&) override { return std::nullopt; }
        std::vector<Trial> Trials(const TrialFilter&) override { return {}; }
        // Lets a caller tell the empty answers above from a catalogue that has no entries.
        std::string ReadError() const override { return why; }
    };

#endif

}  // namespace

std::string HostStationId() {
#ifndef _WIN32
    // Zeroed, and passed one byte short, so the name stays terminated even when it is cut off.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) == 0 && name[0]) return name;
#endif
    return "station";
}

std::string StationIdOf(const CatalogueSettings& s) { return s.stationId.empty() ? HostStationId() : s.stationId; }

std::string CheckCatalogueSettings(const CatalogueSettings& s) {
    if (s.url.empty()) return s.passwordFile.empty() ? "" : "a catalogue password file goes with a catalogue server's URL";
#ifdef FOOTSTATION_HAVE_POSTGRES
    if (std::string e = PostgresCatalogue::CheckUrl(s.url); !e.empty()) return e;
    if (!s.passwordFile.empty()) {
        // Only the reason is wanted here; the password is dropped, and the opener reads the file
        // again when it connects.
        std::string e;
        ReadPasswordFile(s.passwordFile, e);
        return e;
    }
    return "";
#else
    return "this build has no catalogue server support";
#endif
}

// Nothing is opened here: the store comes into being when the returned function is called, and its
// errors show then.
QueuedCatalogue::Opener StoreOpener(const CatalogueSettings& s, const std::filesystem::path& dataRoot) {
    if (s.url.empty()) {
        const std::filesystem::path file = SqliteCatalogue::PathIn(dataRoot);
        return [file]() -> std::unique_ptr<CatalogueStore> {
            auto store = std::make_unique<SqliteCatalogue>(file);
            store->SetBusyTimeout(1000);  // another program's transaction: the worker tries again later
            return store;
        };
    }
#ifdef FOOTSTATION_HAVE_POSTGRES
    // A copy, because `s` is a reference that may be gone when the opener runs.
    const CatalogueSettings settings = s;
    return [settings]() -> std::unique_ptr<CatalogueStore> {
        PostgresCatalogue::Connection c;
        c.url = settings.url;
        c.applicationName = "footstation " + StationIdOf(settings);
        if (!settings.passwordFile.empty()) {
            std::string e;
            c.password = ReadPasswordFile(settings.passwordFile, e);  // read anew at each connection, never kept in a log
            if (!e.empty()) {
                // An unreadable password file yields a store that is not ok() rather than a null
                // pointer, so its reason travels the same way as other opening errors.
                auto failed = std::make_unique<Failed>();
                failed->why = e;
                return failed;
            }
        }
        return std::make_unique<PostgresCatalogue>(std::move(c));
    };
#else
    return {};
#endif
}

std::unique_ptr<QueuedCatalogue> OpenStationCatalogue(const CatalogueSettings& s, const std::filesystem::path& dataRoot,
                                                      std::string& error) {
    // Checked before the queue is made; this also clears `error` when the settings are good.
    error = CheckCatalogueSettings(s);
    if (!error.empty()) return nullptr;
    if (dataRoot.empty()) {
        error = "there is no data root for the catalogue's queue";
        return nullptr;
    }
    QueuedCatalogue::Settings q;
    q.retrySeconds = s.retrySeconds;
    q.readRetrySeconds = s.readRetrySeconds;
    return std::make_unique<QueuedCatalogue>(QueuedCatalogue::PathIn(dataRoot), StoreOpener(s, dataRoot), q);
}

// One object for the whole process, made at the first call. A later change does not reach an
// opener already made, which works on its own copy.
CatalogueSettings& StationCatalogueSettings() {
    static CatalogueSettings settings;
    return settings;
}

}  // namespace footstation
