#pragma once
// A PostgreSQL server of the test's own: a new cluster in a temporary folder (initdb), listening on
// a free loopback port (pg_ctl), with a role that has a password and owns a database, as a clinic
// sets one up. Run as root (CI), the server runs as the unprivileged user "nobody" (runuser); run
// as anyone else, as that user. Stopped and removed when it goes. Start() says why it could not:
// a test that cannot have its server fails.
//
// The server programs are Debian's postgresql-15 (/usr/lib/postgresql/15/bin), or those of
// FOOTSTATION_PG_BIN.

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "support/run_command.h"

namespace footstation::test {

class PostgresServer {
public:
    std::string role = "station";
    std::string database = "clinic";
    std::string password;        // the role's
    std::string error;           // why Start() failed
    std::filesystem::path dir;   // the cluster, its log, its socket and the password files
    std::filesystem::path passwordFile;  // the role's password, mode 600, for --catalogue-password-file
    int port = 0;
    bool tls = false;  // offer TLS (a self-signed certificate made by openssl)

    PostgresServer() = default;
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;
    ~PostgresServer() {
        if (running_) Stop();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    // postgresql://station@127.0.0.1:PORT/clinic
    std::string Url() const { return "postgresql://" + role + "@127.0.0.1:" + std::to_string(port) + "/" + database; }

    // Makes the cluster, starts it, and adds the role and its database.
    bool Start() {
        const char* env = std::getenv("FOOTSTATION_PG_BIN");
        bin_ = env && *env ? env : "/usr/lib/postgresql/15/bin";
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::path(bin_) / "initdb", ec))
            return Fail("no PostgreSQL server programs in " + bin_ + " (Debian's postgresql-15; scripts/install-deps.sh)");
        std::string folder = (std::filesystem::temp_directory_path(ec) / "footstation-pg-XXXXXX").string();
        if (ec || !::mkdtemp(folder.data())) return Fail("cannot make a temporary folder");
        dir = folder;
        if (::geteuid() == 0) {
            // The server refuses to run as root: it runs as nobody, who owns the folder.
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody) return Fail("running as root and there is no user \"nobody\" to run the server");
            if (::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return Fail("cannot give the folder to nobody");
            runAs_ = "runuser -u nobody -- ";
        }
        password = RandomWord();
        const std::string admin = RandomWord();
        const std::filesystem::path adminFile = dir / "admin.pw";
        if (!WriteOwnerOnly(adminFile, admin + "\n", true)) return Fail("cannot write " + adminFile.string());
        port = FreePort();
        if (port <= 0) return Fail("no free loopback port");
        const CommandResult init = RunCommand(runAs_ + Q(bin_ + "/initdb") + " -D " + Q((dir / "data").string()) +
                                              " -U admin -A scram-sha-256 --pwfile=" + Q(adminFile.string()) +
                                              " -E UTF8 --locale=C -N 2>&1");
        if (init.exitCode != 0) return Fail("initdb failed: " + init.output);
        if (tls) {
            const CommandResult cert = RunCommand(runAs_ + "openssl req -new -x509 -days 2 -nodes -subj /CN=127.0.0.1 -keyout " +
                                                  Q((dir / "server.key").string()) + " -out " + Q((dir / "server.crt").string()) +
                                                  " 2>&1");
            if (cert.exitCode != 0) return Fail("openssl cannot make the server's certificate: " + cert.output);
            ::chmod((dir / "server.key").c_str(), 0600);
            tlsOptions_ = " -c ssl=on -c ssl_cert_file=" + (dir / "server.crt").string() + " -c ssl_key_file=" + (dir / "server.key").string();
        }
        if (!StartAgain()) return false;
        const std::filesystem::path pgpass = dir / "admin.pgpass";
        if (!WriteOwnerOnly(pgpass, "127.0.0.1:" + std::to_string(port) + ":*:admin:" + admin + "\n", false))
            return Fail("cannot write " + pgpass.string());
        // Role and database names and the password are the test's own words: no quoting needed.
        const CommandResult setup = RunCommand(
            "PGPASSFILE=" + Q(pgpass.string()) + " " + Q(bin_ + "/psql") + " -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p " +
            std::to_string(port) + " -U admin -d postgres -c " + Q("CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "'") +
            " -c " + Q("CREATE DATABASE " + database + " OWNER " + role) + " -c " +
            Q("REVOKE ALL ON DATABASE " + database + " FROM PUBLIC") + " 2>&1");
        if (setup.exitCode != 0) return Fail("cannot add the role and its database: " + setup.output);
        passwordFile = dir / "station.pw";
        if (!WriteOwnerOnly(passwordFile, password + "\n", false)) return Fail("cannot write " + passwordFile.string());
        return true;
    }

    // The server stopped (fast: open connections are cut) and started again on the same port.
    bool Stop() {
        const CommandResult r = RunCommand(runAs_ + Q(bin_ + "/pg_ctl") + " -D " + Q((dir / "data").string()) + " -m fast -w -t 60 stop 2>&1");
        running_ = r.exitCode != 0;
        if (r.exitCode != 0) error = "pg_ctl stop failed: " + r.output;
        return r.exitCode == 0;
    }
    bool StartAgain() {
        const CommandResult r = RunCommand(runAs_ + Q(bin_ + "/pg_ctl") + " -D " + Q((dir / "data").string()) + " -l " +
                                           Q((dir / "log").string()) + " -w -t 60 -o " +
                                           Q("-c listen_addresses=127.0.0.1 -p " + std::to_string(port) + " -k " + dir.string() +
                                             " -c fsync=off -c max_connections=60" + tlsOptions_) +
                                           " start 2>&1");
        if (r.exitCode != 0) return Fail("pg_ctl start failed: " + r.output + "\n" + ReadLog());
        running_ = true;
        return true;
    }

    // The server's log (what it said of a refused login, say).
    std::string ReadLog() const {
        std::ifstream in(dir / "log");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // A free loopback port (also for a server that is not there).
    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0) return -1;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        int port = -1;
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port = ntohs(a.sin_port);
        ::close(s);
        return port;
    }

private:
    bool Fail(const std::string& why) {
        error = why;
        return false;
    }
    static std::string Q(const std::string& s) { return ShellQuote(s); }
    static std::string RandomWord() {
        std::random_device random;
        std::string w = "pw";
        for (int i = 0; i < 16; ++i) w += static_cast<char>('a' + random() % 26);
        return w;
    }
    // A file its owner alone reads; the server's user owns it when `forServer`.
    bool WriteOwnerOnly(const std::filesystem::path& path, const std::string& text, bool forServer) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out) return false;
        }
        if (::chmod(path.c_str(), 0600) != 0) return false;
        if (forServer && !runAs_.empty()) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || ::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return false;
        }
        return true;
    }

    std::string bin_;
    std::string runAs_;
    std::string tlsOptions_;
    bool running_ = false;
};

}  // namespace footstation::test
