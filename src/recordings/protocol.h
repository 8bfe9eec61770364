#pragma once
// A protocol: an ordered list of conditions, each repeated a number of times, with one trial
// length. The station ships the Romberg protocol (feet together, eyes open then eyes closed, on a
// firm surface, three trials each, 30 s); the operator saves others into the data root's
// "protocols.json":
//
//   [{"name":"…","trialSeconds":30,"steps":[{"stance":"…","vision":"open","surface":"firm",
//     "note":"","repeats":3},…]},…]

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recordings/catalogue.h"

namespace footstation {

struct ProtocolStep {
    TrialCondition condition;
    int repeats = 1;
    friend bool operator==(const ProtocolStep&, const ProtocolStep&) = default;
};

struct Protocol {
    std::string name;
    double trialSeconds = 30.0;
    std::vector<ProtocolStep> steps;
    friend bool operator==(const Protocol&, const Protocol&) = default;
};

Protocol RombergProtocol();

// The protocol's trials in order, each step repeated.
std::vector<TrialCondition> ProtocolTrials(const Protocol& protocol);

// The shipped protocols, then the operator's saved ones.
std::vector<Protocol> LoadProtocols(const std::filesystem::path& dataRoot);
// Saves `protocol` among the operator's, replacing one of the same name. Returns "" or the error.
std::string SaveProtocol(const std::filesystem::path& dataRoot, const Protocol& protocol);

// The JSON list of protocols, and back (absent when the text is not such a list).
std::string ProtocolsJson(const std::vector<Protocol>& protocols);
std::optional<std::vector<Protocol>> ParseProtocolsJson(std::string_view json);

// Walking through a protocol: which trial is next, moved on by each completed trial.
class ProtocolRun {
public:
    ProtocolRun() = default;
    explicit ProtocolRun(Protocol protocol);

    const Protocol& protocol() const { return protocol_; }
    bool Active() const { return !trials_.empty(); }
    bool Done() const { return Active() && next_ >= trials_.size(); }
    std::size_t NextIndex() const { return next_; }  // 0-based
    std::size_t Count() const { return trials_.size(); }
    // The next trial's condition (absent when done or without a protocol).
    std::optional<TrialCondition> Next() const;
    void Advance();
    void Restart() { next_ = 0; }
    // "Romberg: trial 2 of 6, feet together, eyes open, firm", or "Romberg: done (6 trials)".
    std::string NextText() const;

private:
    Protocol protocol_;
    std::vector<TrialCondition> trials_;
    std::size_t next_ = 0;
};

}  // namespace footstation
