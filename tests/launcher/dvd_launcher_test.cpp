// tests/launcher/dvd_launcher_test.cpp
#include "launcher/dvd_launcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

using namespace launcher;

// Both lookups read process-wide state, so the test controls the variable itself and works out the
// launcher's own folder from the running test binary. An empty string, as argument or as variable,
// counts the same as none given.
TEST(installer_root, is_the_given_folder_then_the_environment_then_the_launchers_own)
{
    char own[PATH_MAX];
    // readlink writes no terminating zero, so one byte of the buffer is held back for it.
    ssize_t n = readlink("/proc/self/exe", own, sizeof own - 1);
    ASSERT_GT(n, 0);
    own[n] = 0;
    std::string own_folder(own);
    // The slash stays: "/a/b/test" becomes "/a/b/", the form the launcher's own folder must have,
    // whereas a given folder comes back exactly as passed.
    own_folder.erase(own_folder.rfind('/') + 1);

    // Cleared first, since a value inherited from the shell would decide the result.
    unsetenv("SKARN_LAUNCHER_ROOT");
    EXPECT_EQ(installer_root(nullptr), own_folder);
    EXPECT_EQ(installer_root(""), own_folder);
    setenv("SKARN_LAUNCHER_ROOT", "", 1);
    EXPECT_EQ(installer_root(nullptr), own_folder);
    setenv("SKARN_LAUNCHER_ROOT", "/media/disc", 1);
    EXPECT_EQ(installer_root(nullptr), "/media/disc");
    EXPECT_EQ(installer_root("/mnt/other disc"), "/mnt/other disc");
    unsetenv("SKARN_LAUNCHER_ROOT");
}

TEST(run_launcher, answers_the_version_and_refuses_a_bad_command_line_before_any_window)
{
    struct { std::vector<const char*> args; int status; std::string out, err; } cases[] = {
        {{"--version"}, 0, "DVD Launcher Application 1, 0, 0, 0\n", ""},
        {{"--root"}, 2, "", "skarn-launcher: --root needs a folder\n"},
        {{"--root", ""}, 2, "", "skarn-launcher: --root needs a folder\n"},
        {{"--roots", "/disc"}, 2, "", "skarn-launcher: unknown argument --roots\n"},
    };
    for (auto& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("skarn-launcher")};
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        // As in main, argv ends with a null pointer that the count leaves out.
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = run_launcher(static_cast<int>(argv.size()) - 1, argv.data());
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.args[0];
        EXPECT_EQ(out, c.out) << c.args[0];
        // Only the first line of the error text is compared. When nothing was written, find gives
        // npos, npos + 1 wraps to 0 and the result is the empty string expected for --version.
        EXPECT_EQ(err.substr(0, err.find('\n') + 1), c.err) << c.args[0];
    }
}

// Without a display the launcher says so in one line and exits 1; it runs in a child process
// that fails the test when it is still running after 30 s.
TEST(run_launcher, without_a_display_says_so_in_one_line_and_exits_1)
{
    // The empty name stands for running with SDL_VIDEODRIVER unset.
    for (const char* driver : {"", "offscreen", "x11"}) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child's error output goes into the pipe, where the parent reads it back after
            // the child has ended.
            dup2(out[1], 2);
            close(out[0]);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("XDG_RUNTIME_DIR", testing::TempDir().c_str(), 1);
            if (driver[0])
                setenv("SDL_VIDEODRIVER", driver, 1);
            else
                unsetenv("SDL_VIDEODRIVER");
            char name[] = "skarn-launcher";
            char* argv[] = {name, nullptr};
            // _exit skips the exit handlers and stream flushing that the child inherited from the
            // test process.
            _exit(run_launcher(1, argv));
        }
        // Were the parent's copy of the write end left open, the read loop below would wait for
        // ever for the end of the pipe.
        close(out[1]);
        int status = 0;
        bool ended = false;
        // 300 polls with 100 ms between them make the 30 s.
        for (int i = 0; i < 300 && !ended; i++) {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended)
                usleep(100000);
        }
        // A hung child is killed and reaped before the pipe is read, because its open write end
        // would block the reading.
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        std::string said;
        char buffer[512];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<size_t>(n));
        close(out[0]);
        // Asserted after the child is reaped and the pipe closed, so that a failure leaves neither
        // behind.
        ASSERT_TRUE(ended) << "still running after 30 s with the driver '" << driver << "'";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << driver << ": " << said;
        EXPECT_EQ(said.find("skarn-launcher: no display found ("), 0u) << driver << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << driver << ": " << said;
    }
}
