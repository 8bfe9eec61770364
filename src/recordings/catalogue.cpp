#include "recordings/catalogue.h"

#include <system_error>

#include "platform/folders.h"

namespace footstation {

std::string ConditionText(const TrialCondition& c) {
    std::string text;
    auto add = [&](const std::string& part) {
        if (part.empty()) return;
        if (!text.empty()) text += ", ";
        text += part;
    };
    add(c.stance);
    if (!c.vision.empty()) add("eyes " + c.vision);
    add(c.surface);
    return text;
}

std::string DeleteTrialsOfGoneRecordings(Catalogue& catalogue, const std::filesystem::path& dataFolder,
                                         const std::filesystem::path& videoFolder) {
    std::string errors;
    if (dataFolder.empty() || videoFolder.empty()) return errors;
    for (const Trial& t : catalogue.Trials()) {
        const std::filesystem::path name = PathFromUtf8(t.recording);
        std::filesystem::path data = dataFolder / name, journal = dataFolder / name;
        data += ".txt";
        journal += ".journal";
        std::error_code ec;
        if (std::filesystem::exists(videoFolder / name, ec) || std::filesystem::exists(data, ec) ||
            std::filesystem::exists(journal, ec))
            continue;
        if (std::string e = catalogue.DeleteTrial(t.recording); !e.empty()) errors += (errors.empty() ? "" : "\n") + e;
    }
    return errors;
}

}  // namespace footstation
