// tests/source/main_test.cpp
// The program as a person starts it, on the headless backend.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

struct run_result {
    int status;
    std::string output;
};

// Runs the program with the arguments; when wait_for is given, sends SIGTERM once that text
// appears in its output.
static run_result run_program(std::vector<std::string> args, const std::string& wait_for = "")
{
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0)
        return {-1, ""};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipe_fd[0]);
    args.insert(args.begin(), SKARN_PROGRAM);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** e = environ; *e; e++)
        env_text.push_back(*e);
    env_text.push_back("SKARN_TRACE=1");
    env_text.push_back("SKARN_USER=" + testing::TempDir() + "skarn-user");
    std::vector<char*> env;
    for (auto& e : env_text)
        env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, SKARN_PROGRAM, &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fd[1]);
    if (spawned != 0)
        return {-1, ""};
    std::string output;
    char buffer[4096];
    bool signalled = false;
    for (;;) {
        ssize_t n = read(pipe_fd[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, static_cast<size_t>(n));
        if (!signalled && !wait_for.empty() && output.find(wait_for) != std::string::npos) {
            kill(pid, SIGTERM);
            signalled = true;
        }
    }
    close(pipe_fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {status, output};
}

TEST(skarn_program, help_exits_0_and_an_unknown_option_exits_2)
{
    run_result help = run_program({"--help"});
    EXPECT_TRUE(WIFEXITED(help.status) && WEXITSTATUS(help.status) == 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
    run_result bad = run_program({"--bogus"});
    EXPECT_TRUE(WIFEXITED(bad.status) && WEXITSTATUS(bad.status) == 2);
    EXPECT_NE(bad.output.find("usage"), std::string::npos);
}

TEST(skarn_program, sigterm_closes_the_window_and_runs_the_exit_handlers_once)
{
    run_result r = run_program({"--headless"}, "start-up done");
    ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
    size_t destroyed = r.output.find("window destroyed");
    size_t handlers = r.output.find("exit handlers done");
    ASSERT_NE(destroyed, std::string::npos) << r.output;
    ASSERT_NE(handlers, std::string::npos) << r.output;
    EXPECT_LT(destroyed, handlers);
    EXPECT_EQ(r.output.find("exit handlers done", handlers + 1), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("FATAL"), std::string::npos) << r.output;
}
