#include "recordings/catalogue.h"

namespace fs {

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

}  // namespace fs
