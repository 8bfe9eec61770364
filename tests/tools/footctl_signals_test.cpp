// footctl record stopped by a signal, as a terminal, a service manager or Ctrl-C stops it: the
// capture ends early and the data file is written all the same.

#include <gtest/gtest.h>

#include "storage/data_file.h"
#include "support/run_command.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// Runs a real footctl record once for each signal, in a fresh data root, and requires a normal
// exit with status 0 and one readable data file whose path was printed. The child's output goes to
// a file that the test polls, so the signal is sent once the recording has been announced.
extern char** environ;

namespace footstation {
namespace {

TEST(FootctlRecordSignals, SighupSigtermAndSigintEachEndTheCaptureAndWriteTheFile) {
    ASSERT_FALSE(test::kFootctl.empty()) << "footctl was not built";
    for (int signalNumber : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signalNumber));
        test::TempDir root;
        const std::string output = (root.path() / "output.txt").string();
        std::vector<std::string> args = {test::kFootctl, "record",        "--left-port", "0",
                                         "--right-port", "0",             "--bind",      "127.0.0.1",
                                         "--duration",   "600",           "--data-root", root.path().string(),
                                         "--allow-silent-plate"};  // no plate sends: it records at once
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);

        const bool recording =
            test::WaitFor([&] { return test::ReadFile(output).find("recording plates on ports") != std::string::npos; });
        EXPECT_TRUE(recording) << test::ReadFile(output);
        ::kill(pid, signalNumber);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const std::string printed = test::ReadFile(output);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                       << printed;
        EXPECT_EQ(WEXITSTATUS(status), 0) << printed;
        // The data file is in the data folder and reads as a recording.
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(root.path() / "yalidian")) files.push_back(e.path());
        ASSERT_EQ(files.size(), 1u) << printed;
        EXPECT_NE(printed.find(files[0].string()), std::string::npos) << printed;
        EXPECT_NO_THROW(ReadDataFile(files[0]));
    }
}

}  // namespace
}  // namespace footstation
#endif
