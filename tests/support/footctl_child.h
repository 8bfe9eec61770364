#pragma once
// A footctl command that receives the plates, started with its standard error on a pipe, so the
// test has its pid (to kill it) and the ports it bound (from its "… on ports L (left) and R
// (right)" line). POSIX only.

#ifndef _WIN32

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/run_command.h"

extern char** environ;

namespace footstation::test {

struct FootctlChild {
    pid_t pid = -1;
    std::FILE* err = nullptr;
    int leftPort = 0, rightPort = 0;
    std::string output;

    // Starts footctl with `args` and reads its standard error up to the ports line.
    bool Start(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        args.insert(args.begin(), kFootctl);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid, kFootctl.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        err = fdopen(fds[0], "r");
        if (spawned != 0 || !err) return false;
        char line[4096];
        while (std::fgets(line, sizeof line, err)) {
            output += line;
            const char* ports = std::strstr(line, " on ports ");
            if (ports && std::sscanf(ports, " on ports %d (left) and %d (right)", &leftPort, &rightPort) == 2)
                return true;
        }
        return false;
    }
    // Reads its standard error on up to a line holding `text` (false at its end without one).
    bool ReadUntil(const char* text) {
        char line[4096];
        while (err && std::fgets(line, sizeof line, err)) {
            output += line;
            if (std::strstr(line, text)) return true;
        }
        return false;
    }
    // The exit status (or 128 + the signal).
    int Wait() {
        char line[4096];
        while (err && std::fgets(line, sizeof line, err)) output += line;
        int status = 0;
        waitpid(pid, &status, 0);
        if (err) std::fclose(err);
        err = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ~FootctlChild() {
        if (err) {
            kill(pid, SIGKILL);
            Wait();
        }
    }
};

}  // namespace footstation::test

#endif
