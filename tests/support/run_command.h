#pragma once
// Runs a shell command and collects its standard output (tests that check what another program
// makes of our files, or what a footctl command prints).

#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace footstation::test {

// The footctl built beside the tests; empty when the build has none (a test that needs it fails).
#ifdef FOOTCTL_PATH
inline const std::string kFootctl = FOOTCTL_PATH;
#else
inline const std::string kFootctl;
#endif

struct CommandResult {
    int exitCode = -1;  // -1 when the command could not be started or did not exit normally
    std::string output;
};

// The exit code in what pclose returned; -1 when the command did not exit normally.
inline int PipeExitCode(int status) {
#ifdef _WIN32
    return status;  // _pclose returns the exit code itself
#else
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// Starts a shell command with a pipe from its standard output; close it with ClosePipe.
inline std::FILE* OpenPipe(const std::string& command) {
#ifdef _WIN32
    // cmd.exe /c drops the first and the last quote of a line that starts with one: one more
    // pair around the whole keeps the arguments' own quotes.
    return ::_popen(("\"" + command + "\"").c_str(), "rb");
#else
    return ::popen(command.c_str(), "r");
#endif
}

// Waits for the command and returns its exit code (-1 when it did not exit normally).
inline int ClosePipe(std::FILE* pipe) {
#ifdef _WIN32
    return PipeExitCode(::_pclose(pipe));
#else
    return PipeExitCode(::pclose(pipe));
#endif
}

inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    std::FILE* pipe = OpenPipe(command);
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    result.exitCode = ClosePipe(pipe);
    return result;
}

// The lines of a program's output without their ends: LF, or CR LF, which a console program's
// text-mode standard output writes on Windows. Text after the last line end is a line too.
inline std::vector<std::string> OutputLines(const std::string& output) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < output.size();) {
        const std::size_t end = output.find('\n', start);
        std::string line = output.substr(start, end - start);
        if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end == std::string::npos ? output.size() : end + 1;
    }
    return lines;
}

// One argument quoted for the shell that popen runs: single quotes for a POSIX shell; double
// quotes for cmd.exe on Windows (where a path cannot hold a double quote).
inline std::string ShellQuote(const std::string& text) {
#ifdef _WIN32
    return "\"" + text + "\"";
#else
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
#endif
}

}  // namespace footstation::test
