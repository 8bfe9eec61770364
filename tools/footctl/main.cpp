// footctl: the station's command-line companion. It simulates the devices, measures and records
// without a screen, and inspects recordings.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "footctl/command.h"
#include "storage/storage_layout.h"

#ifdef FOOTCTL_MEDIA_PROGRAM
#include <unistd.h>
#endif

namespace footctl {

// The map is a function-local static, so it is built on the first call. Registrations run in
// static constructors whose order across source files is unspecified; a map at namespace scope
// might not exist yet when the first of them inserts.
std::map<std::string, Command>& Commands() {
    static std::map<std::string, Command> commands;
    return commands;
}

// Reads the arguments left to right and stops at the first error, keeping what was read before it,
// so callers check ok() before using values. With "rate" as a value option, "--rate 50" and
// "--rate=50" both store "50"; a repeated option keeps its last value.
Options::Options(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                 const std::vector<std::string>& flagOptions) {
    auto contains = [](const std::vector<std::string>& v, const std::string& s) {
        for (const auto& x : v)
            if (x == s) return true;
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A bare "--" and single-dash words such as "-x" fail this test and become positional
        // arguments.
        if (a.rfind("--", 0) == 0 && a.size() > 2) {
            std::string name = a.substr(2);
            std::optional<std::string> inlineValue;
            // Splits at the first "=", so the value may itself contain one: "--a=b=c" gives name
            // "a" and value "b=c". The value has to be copied out before name is cut short.
            if (auto eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
            if (contains(valueOptions, name)) {
                if (inlineValue) {
                    values_[name] = *inlineValue;
                } else if (i + 1 < args.size()) {
                    // The next argument is taken whatever it begins with, which lets a negative
                    // number such as "-5" be a value.
                    values_[name] = args[++i];
                } else {
                    error_ = "--" + name + " needs a value";
                    return;
                }
            } else if (contains(flagOptions, name) && !inlineValue) {
                flags_.push_back(name);
            } else {
                error_ = "unknown option " + a;
                return;
            }
        } else {
            positional_.push_back(a);
        }
    }
}

bool Options::Has(const std::string& name) const {
    for (const auto& f : flags_)
        if (f == name) return true;
    return values_.count(name) > 0;
}

std::optional<std::string> Options::Value(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string Options::ValueOr(const std::string& name, const std::string& fallback) const {
    return Value(name).value_or(fallback);
}

// std::stod stops quietly at the first character it can't use, so the count of characters used
// must match the whole text: "12abc" uses 2 of 5 and is refused. Text with no number, or one out
// of range, throws and ends at the same error. An earlier error is kept, and the fallback is
// returned.
double Options::Number(const std::string& name, double fallback) {
    auto v = Value(name);
    if (!v) return fallback;
    try {
        std::size_t used = 0;
        const double d = std::stod(*v, &used);
        if (used == v->size()) return d;
    } catch (...) {
    }
    if (error_.empty()) error_ = "--" + name + " takes a number, not \"" + *v + "\"";
    return fallback;
}

// Settings whose option is absent keep the value `into` came with. It stops at the first invalid
// value, by which time earlier names have already been written to `into`.
std::optional<std::string> ReadInstallation(const Options& options, const std::vector<std::string_view>& names,
                                            footstation::Installation& into) {
    for (std::string_view name : names) {
        const auto value = options.Value(std::string(name));
        if (!value) continue;
        if (auto error = footstation::ReadInstallationOption(name, *value, into)) return error;
    }
    // Reached only once each given value was accepted, so a refused option leaves the process's
    // data root alone.
    if (!into.dataRoot.empty()) footstation::StorageLayout::SetDataRootSetting(into.dataRoot);
    return std::nullopt;
}

int UsageError(const Command& command, const std::string& message) {
    std::fprintf(stderr, "footctl %s: %s\n\n%s\n", command.name.c_str(), message.c_str(), command.usage.c_str());
    return 2;
}

}  // namespace footctl

namespace {

void PrintOverview() {
    std::printf("footctl: simulate the station's devices, measure and record without a screen, inspect recordings.\n\n"
                "usage: footctl COMMAND [OPTIONS]   (footctl COMMAND --help for its options)\n\ncommands:\n");
    for (const auto& [name, command] : footctl::Commands()) std::printf("  %-10s %s\n", name.c_str(), command.summary.c_str());
}

}  // namespace

#ifdef FOOTCTL_MEDIA_PROGRAM
// This footctl links neither FFmpeg nor the report's libraries, so that the commands that need
// neither start without loading them (some 90 shared libraries). The commands that write or read
// a video or make a report are run by the footctl beside it that links them all: `report`,
// `inspect` (it reads the recording's video) and `record --video`.
namespace {

// Puts `report` in the command list of PrintOverview(). Its null run function is not called,
// because main() hands `report` to the media program before it looks commands up.
const footctl::CommandRegistration reportRegistration({"report", footctl::kReportSummary, {}, nullptr});

bool NeedsMedia(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    if (args[0] == "report" || args[0] == "inspect") return true;
    if (args[0] != "record") return false;
    for (const std::string& a : args)
        if (a == "--video") return true;
    return false;
}

// Replaces this process by the media footctl with the same arguments; returns only on failure.
int RunMediaProgram(char** argv) {
    std::error_code ec;
    // The link names the running executable itself, so the neighbour is found even when footctl
    // was started through PATH or a symlink. argv[0] is only the fallback.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv[0], ec);
    const std::filesystem::path program = self.parent_path() / FOOTCTL_MEDIA_PROGRAM;
    ::execv(program.c_str(), argv);
    // execv returns only when it failed. argv[1] exists here, since NeedsMedia() is false for an
    // empty argument list.
    std::fprintf(stderr, "footctl: %s needs %s beside footctl, which cannot be run: %s\n", argv[1], program.c_str(),
                 std::strerror(errno));
    return 1;
}

}  // namespace
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef FOOTCTL_MEDIA_PROGRAM
    if (NeedsMedia(args)) return RunMediaProgram(argv);
#endif
    // Asking for help succeeds with 0; giving no command prints the same text but counts as a
    // usage error, 2.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintOverview();
        return args.empty() ? 2 : 0;
    }
    auto it = footctl::Commands().find(args[0]);
    if (it == footctl::Commands().end()) {
        std::fprintf(stderr, "footctl: unknown command \"%s\"\n\n", args[0].c_str());
        PrintOverview();
        return 2;
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // Help is looked for before the command runs, so it wins wherever it stands among the
    // arguments and nothing is started.
    for (const auto& a : rest) {
        if (a == "--help" || a == "-h") {
            std::printf("%s\n", it->second.usage.c_str());
            return 0;
        }
    }
    const int code = it->second.run(rest);
    footstation::Log::FlushRepeats();  // the counts of repeated lines not yet summarised
    return code;
}
