/*
 * Expands protocols into lists of trials, keeps the operator's own protocols in one JSON file, and
 * steps a run through its expanded list. Loading starts with the built-in Romberg protocol and
 * appends what the parser accepts from the file. Saving reads the same file, replaces or appends
 * one entry, and writes the whole list back. A run expands its protocol once, when it is
 * constructed, so its position is a plain index into that list.
 */
#include "recordings/protocol.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/json_text.h"
#include "core/log.h"
#include "platform/file_fetch.h"
#include "platform/folders.h"
#include "storage/new_file.h"

namespace footstation {

Protocol RombergProtocol() {
    Protocol p;
    p.name = "Romberg";
    p.trialSeconds = 30.0;
    p.steps = {{{"feet together", "open", "firm", ""}, 3}, {{"feet together", "closed", "firm", ""}, 3}};
    return p;
}

// The two Romberg steps of 3 repeats give six entries, three with eyes open and then three closed.
// A step whose repeats is zero or negative adds nothing.
std::vector<TrialCondition> ProtocolTrials(const Protocol& protocol) {
    std::vector<TrialCondition> out;
    for (const ProtocolStep& step : protocol.steps)
        for (int i = 0; i < step.repeats; ++i) out.push_back(step.condition);
    return out;
}

namespace {

std::filesystem::path ProtocolsFile(const std::filesystem::path& dataRoot) { return dataRoot / "protocols.json"; }

}  // namespace

// The keys written here must stay the ones ParseProtocolsJson() looks for. An empty list gives
// "[]".
std::string ProtocolsJson(const std::vector<Protocol>& protocols) {
    std::string j = "[";
    for (std::size_t i = 0; i < protocols.size(); ++i) {
        const Protocol& p = protocols[i];
        if (i) j += ",";
        j += "{\"name\":" + JsonString(p.name) + ",\"trialSeconds\":" + JsonNumber(p.trialSeconds) + ",\"steps\":[";
        for (std::size_t k = 0; k < p.steps.size(); ++k) {
            const ProtocolStep& s = p.steps[k];
            if (k) j += ",";
            j += "{\"stance\":" + JsonString(s.condition.stance) + ",\"vision\":" + JsonString(s.condition.vision) +
                 ",\"surface\":" + JsonString(s.condition.surface) + ",\"note\":" + JsonString(s.condition.note) +
                 ",\"repeats\":" + std::to_string(s.repeats) + "}";
        }
        j += "]}";
    }
    return j + "]";
}

// Keys may come in any order and unknown ones are skipped; a missing key leaves the struct's
// default, such as 30 seconds or one repeat. Any error simdjson throws on the way, a value of the
// wrong type included, discards the whole list rather than one entry.
std::optional<std::vector<Protocol>> ParseProtocolsJson(std::string_view json) {
    try {
        simdjson::ondemand::parser parser;
        // simdjson reads in blocks past the end of its input, so the text is copied into a padded
        // buffer. The document points into that buffer and the parser, and both must outlive the
        // loop.
        const simdjson::padded_string padded(json);
        simdjson::ondemand::document doc = parser.iterate(padded);
        std::vector<Protocol> out;
        for (auto item : doc.get_array()) {
            Protocol p;
            for (auto field : item.get_object()) {
                const std::string_view key = field.unescaped_key();
                if (key == "name") {
                    p.name = std::string(std::string_view(field.value().get_string()));
                } else if (key == "trialSeconds") {
                    p.trialSeconds = field.value().get_double();
                } else if (key == "steps") {
                    for (auto stepValue : field.value().get_array()) {
                        ProtocolStep step;
                        for (auto f : stepValue.get_object()) {
                            const std::string_view k = f.unescaped_key();
                            if (k == "repeats") {
                                const std::int64_t n = f.value().get_int64();
                                // Clamped while still 64 bits wide, so the narrowing cannot
                                // overflow: 0 becomes 1 and 5000 becomes 100. This also bounds how
                                // far ProtocolTrials() expands a step read from a file.
                                step.repeats = static_cast<int>(std::clamp<std::int64_t>(n, 1, 100));
                                continue;
                            }
                            std::string* target = k == "stance"    ? &step.condition.stance
                                                  : k == "vision"  ? &step.condition.vision
                                                  : k == "surface" ? &step.condition.surface
                                                  : k == "note"    ? &step.condition.note
                                                                   : nullptr;
                            if (target) *target = std::string(std::string_view(f.value().get_string()));
                        }
                        p.steps.push_back(std::move(step));
                    }
                }
            }
            if (!std::isfinite(p.trialSeconds) || p.trialSeconds < 0) p.trialSeconds = 0;
            // An entry without a name is dropped, because SaveProtocol() finds entries by name.
            if (!p.name.empty()) out.push_back(std::move(p));
        }
        return out;
    } catch (const simdjson::simdjson_error&) {
        return std::nullopt;
    }
}

namespace {

std::vector<Protocol> SavedProtocols(const std::filesystem::path& dataRoot) {
    // A regular file only, never blocking (a named pipe kept the window from appearing), and small.
    const FetchedText text = ReadWholeFile(ProtocolsFile(dataRoot), kMaxStationFileBytes);
    // No file is the normal state before the first save, so it is not logged.
    if (text.missing) return {};
    if (!text.error.empty()) {
        Log::Error("protocols: " + text.error + "; only the station's own protocols are offered");
        return {};
    }
    std::optional<std::vector<Protocol>> saved = ParseProtocolsJson(text.text);
    if (!saved) Log::Error("protocols: " + PathToUtf8(ProtocolsFile(dataRoot)) + " is not a list of protocols; only the station's own are offered");
    return saved.value_or(std::vector<Protocol>{});
}

}  // namespace

// A saved entry that bears the built-in protocol's name is left out, so the shipped one cannot be
// shadowed or listed twice.
std::vector<Protocol> LoadProtocols(const std::filesystem::path& dataRoot) {
    std::vector<Protocol> out{RombergProtocol()};
    if (dataRoot.empty()) return out;
    for (Protocol& p : SavedProtocols(dataRoot))
        if (p.name != RombergProtocol().name) out.push_back(std::move(p));
    return out;
}

std::string SaveProtocol(const std::filesystem::path& dataRoot, const Protocol& protocol) {
    if (dataRoot.empty()) return "there is no data root";
    if (protocol.name.empty()) return "a protocol needs a name";
    if (protocol.name == RombergProtocol().name) return "the Romberg protocol is the station's own; save under another name";
    std::vector<Protocol> saved = SavedProtocols(dataRoot);
    bool replaced = false;
    // An entry replaced in place keeps its position in the list; a new name goes to the end.
    for (Protocol& p : saved)
        if (p.name == protocol.name) {
            p = protocol;
            replaced = true;
        }
    if (!replaced) saved.push_back(protocol);
    return ReplaceWholeFile(ProtocolsFile(dataRoot), ProtocolsJson(saved) + "\n");
}

// protocol_ is declared before trials_ and so initialised first. The expansion must read the
// member, since the parameter has already been moved from.
ProtocolRun::ProtocolRun(Protocol protocol) : protocol_(std::move(protocol)), trials_(ProtocolTrials(protocol_)) {}

std::optional<TrialCondition> ProtocolRun::Next() const {
    if (next_ >= trials_.size()) return std::nullopt;
    return trials_[next_];
}

// Stops at the list's size, so further calls after the last trial leave the run done.
void ProtocolRun::Advance() {
    if (next_ < trials_.size()) ++next_;
}

// The index counts from 0 and the text from 1: index 1 of six reads "trial 2 of 6". Testing Done()
// first keeps trials_[next_] within range.
std::string ProtocolRun::NextText() const {
    if (!Active()) return "";
    if (Done()) return protocol_.name + ": done (" + std::to_string(trials_.size()) + " trials)";
    return protocol_.name + ": trial " + std::to_string(next_ + 1) + " of " + std::to_string(trials_.size()) + ", " +
           ConditionText(trials_[next_]);
}

}  // namespace footstation
