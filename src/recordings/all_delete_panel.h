#pragma once
// The dialog that deletes all recordings the list shows. Without a subject search: every file
// directly in the video folder and in the data folder (also files that belong to no recording)
// and every animated-JPG folder of the video folder; other folders and what they hold stay; no
// log lines. With the list's subject search (`subjectSearch`, the rule the list filters by: the
// recordings of the trials of subjects whose ID or name holds it): those recordings alone, each as
// one recording's deletion deletes it. Either way the question says how many ("Delete the 6
// recordings of P-001?", "Delete all 12 recordings?"), and the recording being made is left alone.
// Errors are handled as in one recording's deletion (DeletePanel): the rest is still deleted, the
// dialog stays open with the error, and the list is refreshed.

#include <string>
#include <vector>

#include "recordings/delete_panel.h"

namespace footstation {

class AllDeletePanel : public DeletionDialog {
public:
    AllDeletePanel() { name = "AllDeletePanel"; }

    std::string subjectSearch;  // the list's subject search ("": the list shows every recording)

    // Set when the dialog opens: what it asks, what it says below, and (with a search) the
    // recordings the list shows, which it deletes.
    std::string question, detail;
    std::vector<std::string> targets;
    bool filtered = false;

    void OnAllOpenBtn();
    void OnAllDeleteBtn();
    void OnAllCancelBtn();
};

}  // namespace footstation
