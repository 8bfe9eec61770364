#pragma once
// footctl's subcommands. Each cmd_*.cpp defines one and registers it with a static
// CommandRegistration; main() looks the name up.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "station/installation.h"

namespace footctl {

struct Command {
    std::string name;
    std::string summary;  // one line for `footctl --help`
    std::string usage;    // the full text for `footctl NAME --help`
    std::function<int(const std::vector<std::string>& args)> run;
};

std::map<std::string, Command>& Commands();

// The trial report's summary (the command is in the footctl that links the report's libraries).
inline constexpr const char* kReportSummary = "write a recording's trial report as a PDF";

struct CommandRegistration {
    explicit CommandRegistration(Command command) { Commands()[command.name] = std::move(command); }
};

// A small option reader: "--name value" and "--flag". Unknown options and missing values are
// errors that the command reports with its usage.
class Options {
public:
    Options(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
            const std::vector<std::string>& flagOptions);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    bool Has(const std::string& name) const;
    std::optional<std::string> Value(const std::string& name) const;
    std::string ValueOr(const std::string& name, const std::string& fallback) const;
    // Parses a number option; sets the error when it is not a number.
    double Number(const std::string& name, double fallback);
    const std::vector<std::string>& Positional() const { return positional_; }

private:
    std::map<std::string, std::string> values_;
    std::vector<std::string> flags_;
    std::vector<std::string> positional_;
    std::string error_;
};

// The installation settings `names` (station/installation.h) that `options` give, over the
// defaults: the error ("--right-port takes a UDP port 0..65535, not ...") when one is not valid.
// A data root given is made the data-root setting of this process (one command, one data root).
std::optional<std::string> ReadInstallation(const Options& options, const std::vector<std::string_view>& names,
                                            footstation::Installation& into);

// Prints "footctl NAME: message" and the usage to stderr; returns the exit code 2.
int UsageError(const Command& command, const std::string& message);

}  // namespace footctl
