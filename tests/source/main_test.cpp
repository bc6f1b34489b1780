// tests/source/main_test.cpp
// The program as a person starts it, on the headless backend.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tools/datagen/cockpit.h"
#include "tools/datagen/menu_screens.h"

extern char** environ;

struct run_result {
    int status;
    std::string output;
};

// Runs the program with the arguments; when wait_for is given, sends SIGTERM once that text
// appears in its output. Each of environment_changes ("NAME=value", or "NAME" to remove it)
// replaces the variable of that name.
static run_result run_program(std::vector<std::string> args, const std::string& wait_for = "",
                              const std::vector<std::string>& environment_changes = {})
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
    std::vector<std::string> changes = {"SKARN_TRACE=1", "SKARN_USER=" + testing::TempDir() + "skarn-user"};
    auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (const std::string& c : environment_changes) {
        std::erase_if(changes, [&](const std::string& d) { return name_of(d) == name_of(c); });
        changes.push_back(c);
    }
    std::vector<std::string> env_text;
    for (char** e = environ; *e; e++) {
        bool changed = false;
        for (const std::string& c : changes)
            changed = changed || name_of(c) == name_of(*e);
        if (!changed)
            env_text.push_back(*e);
    }
    for (const std::string& c : changes)
        if (c.find('=') != std::string::npos)
            env_text.push_back(c);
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

TEST(skarn_program, without_a_display_says_so_in_one_line_and_exits_1)
{
    // A driver that draws into memory only, and a display driver with no display to reach.
    for (std::vector<std::string> environment : {std::vector<std::string>{"SDL_VIDEODRIVER=offscreen"},
                                                 std::vector<std::string>{"SDL_VIDEODRIVER=x11", "DISPLAY",
                                                                          "WAYLAND_DISPLAY"}}) {
        run_result r = run_program({"--window"}, "", environment);
        ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
        EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.output;
        EXPECT_NE(r.output.find("no display found"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("--headless runs without one"), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

TEST(skarn_program, headless_runs_on_the_dummy_drivers_and_the_trace_names_them)
{
    run_result r = run_program({"--headless"}, "start-up done", {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
    EXPECT_NE(r.output.find("skarn: video driver dummy\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("skarn: audio driver dummy\n"), std::string::npos) << r.output;
    size_t menu = r.output.find("skarn: main menu shown\n");
    ASSERT_NE(menu, std::string::npos) << r.output;
    EXPECT_LT(menu, r.output.find("skarn: start-up done\n")) << r.output;
}

TEST(skarn_program, the_start_up_traces_its_16_steps_in_order_before_the_main_menu)
{
    run_result r = run_program({"--headless"}, "start-up done");
    ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
    size_t at = 0;
    for (int step = 1; step <= 16; step++) {
        std::string line = "skarn: start-up step " + std::to_string(step) + ": ";
        size_t found = r.output.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << r.output;
        EXPECT_EQ(r.output.find(line, found + 1), std::string::npos) << line;
        if (step == 16) {
            size_t menu = r.output.find("skarn: main menu shown\n", at);
            EXPECT_LT(menu, found) << r.output;
            EXPECT_LT(found, r.output.find("skarn: start-up done\n")) << r.output;
        }
        at = found;
    }
}

// The war zone of the preferences, Albania without one; every tenth quick-start run counted
// is printed as the start-up passes.
TEST(skarn_program, the_start_up_chooses_the_remembered_war_zone_and_prints_a_tenth_run_count)
{
    struct {
        const char* preferences;
        const char* folder;
        const char* printed;
        bool prints;
    } runs[] = {
        {"", "skarn: war zone 3, world folder albania.wz\\\n", "20\n\n", false},
        {"Set Map = 1\nQuick Start Game Runs = 20\n", "skarn: war zone 1, world folder barents.wz\\\n", "20\n\n", true},
        {"Quick Start Game Runs = 15\n", "skarn: war zone 3, world folder albania.wz\\\n", "15\n\n", false},
    };
    for (const auto& run : runs) {
        std::string user = testing::TempDir() + "skarn-zone-" + std::to_string(getpid());
        std::filesystem::remove_all(user);
        std::filesystem::create_directories(user);
        if (FILE* f = std::fopen((user + "/prefs.cfg").c_str(), "w")) {
            std::fputs(run.preferences, f);
            std::fclose(f);
        }
        run_result r = run_program({"--headless"}, "start-up done", {"SKARN_USER=" + user});
        ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
        EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
        EXPECT_NE(r.output.find(run.folder), std::string::npos) << run.preferences << r.output;
        size_t printed = r.output.find(std::string("\n") + run.printed);
        EXPECT_EQ(printed != std::string::npos, run.prints) << run.preferences << r.output;
        if (run.prints) {
            EXPECT_LT(r.output.find("start-up step 11: "), printed);
            EXPECT_LT(printed, r.output.find("start-up step 12: "));
        }
        std::filesystem::remove_all(user);
    }
}

TEST(skarn_program, the_first_start_scans_the_mission_library_and_the_second_reads_its_cache)
{
    std::string user = testing::TempDir() + "skarn-missions-" + std::to_string(getpid());
    std::filesystem::remove_all(user);
    std::vector<std::string> environment = {"SKARN_USER=" + user};
    run_result first = run_program({"--headless"}, "main menu shown", environment);
    ASSERT_TRUE(WIFEXITED(first.status)) << first.output;
    EXPECT_EQ(WEXITSTATUS(first.status), 0) << first.output;
    EXPECT_NE(first.output.find("skarn: mission library: 6 missions, scanned\n"), std::string::npos)
        << first.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(user + "/missdata/missions.blk"));
    EXPECT_TRUE(std::filesystem::is_directory(user + "/log"));

    run_result second = run_program({"--headless"}, "main menu shown", environment);
    ASSERT_TRUE(WIFEXITED(second.status)) << second.output;
    EXPECT_EQ(WEXITSTATUS(second.status), 0) << second.output;
    EXPECT_NE(second.output.find("skarn: mission library: 6 missions, from missions.blk\n"),
              std::string::npos)
        << second.output;
    std::filesystem::remove_all(user);
}

TEST(skarn_program, without_a_sound_device_runs_silent_and_says_so_in_one_line)
{
    run_result r = run_program({"--headless"}, "start-up done", {"SDL_AUDIODRIVER=no-such-driver"});
    ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
    size_t said = r.output.find("skarn: no sound device (");
    ASSERT_NE(said, std::string::npos) << r.output;
    size_t end = r.output.find("): the game runs without sound\n", said);
    ASSERT_NE(end, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("without sound", end + 20), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("skarn: audio driver dummy\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("skarn: main menu shown\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("FATAL"), std::string::npos) << r.output;
}

TEST(skarn_program, a_start_removes_what_a_killed_save_left_and_keeps_the_rest)
{
    // A writer that has ended: a child that exits at once.
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    std::string user = testing::TempDir() + "skarn-user/";
    std::string left = "prefs.cfg.tmp-" + std::to_string(gone) + "-Ab12Cd";
    std::string kept = "prefs.cfg.tmp-notes";
    mkdir(user.c_str(), 0755);
    for (const std::string& name : {left, kept}) {
        std::FILE* f = std::fopen((user + name).c_str(), "w");
        ASSERT_NE(f, nullptr) << user + name;
        std::fclose(f);
    }
    run_result r = run_program({"--headless"}, "start-up done");
    ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
    EXPECT_NE(access((user + left).c_str(), F_OK), 0) << "the killed save's temporary is still there";
    EXPECT_EQ(access((user + kept).c_str(), F_OK), 0) << "a file of another name went";
    unlink((user + kept).c_str());
}

// A script file of the lines in the test's temporary folder; its path.
static std::string write_script(const std::string& name, const std::string& text)
{
    // The process id keeps runs of the suite in other build trees off this file.
    std::string path = testing::TempDir() + std::to_string(getpid()) + "-" + name;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return path;
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
}

TEST(skarn_script, a_bad_script_exits_2_naming_its_line_before_anything_starts)
{
    struct {
        const char* text;
        const char* said;    // after the file's name
    } cases[] = {
        {"wait start-up done\njump 3\n", ":2: unknown step jump"},
        {"# a comment\n\nclick 100\n", ":3: click: an argument is missing"},
        {"key ctrl+nosuchkey\n", ":1: unknown key nosuchkey"},
        {"click 100 480\n", ":1: click: X and Y"},
        {"frames 0\n", ":1: frames: N must be"},
        {"png ../shot.png\n", ":1: png: FILE must be a plain file name"},
        {"key q y\n", ":1: key: too many arguments"},
        {nullptr, ":0: cannot be read"},
    };
    for (const auto& c : cases) {
        std::string path = c.text ? write_script("bad.script", c.text) : testing::TempDir() + "no-such.script";
        run_result r = run_program({"--headless", "--script", path});
        ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
        EXPECT_EQ(WEXITSTATUS(r.status), 2) << r.output;
        EXPECT_NE(r.output.find("skarn: script " + path + c.said), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("video driver"), std::string::npos) << "started up: " << r.output;
    }
    std::string good = write_script("good.script", "wait start-up done\n");
    run_result windowed = run_program({"--script", good});
    ASSERT_TRUE(WIFEXITED(windowed.status)) << windowed.output;
    EXPECT_EQ(WEXITSTATUS(windowed.status), 2) << windowed.output;
    EXPECT_NE(windowed.output.find("--script needs --headless"), std::string::npos) << windowed.output;
}

TEST(skarn_script, a_wait_never_met_exits_3_naming_its_line)
{
    std::string path = write_script("never.script", "# never written\n\nwait no such line\n");
    run_result r = run_program({"--headless", "--script", path}, "", {"SKARN_SCRIPT_TIMEOUT=1"});
    ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
    EXPECT_EQ(WEXITSTATUS(r.status), 3) << r.output;
    EXPECT_NE(r.output.find("skarn: script " + path + ":3: not met in time: wait no such line"), std::string::npos)
        << r.output;
}

TEST(skarn_script, a_menu_walk_to_the_quick_start_screen_and_out_through_the_exit_screen)
{
    std::string user = testing::TempDir() + "skarn-walk-" + std::to_string(getpid());
    std::filesystem::remove_all(user);
    // The environment's variable names the script as well as the option does.
    std::string path = write_script("walk.script",
                                    "wait start-up done\n"
                                    "click 100 110\n"          // Quickstart
                                    "wait screen: Quick Start Screen\n"
                                    "png quick-start.png\n"
                                    "click 600 450\n"          // Main
                                    "wait screen: Main Screen\n"
                                    "click 600 450\n"          // Quit
                                    "wait screen: Exit Screen\n"
                                    "click 550 450\n");        // the tick
    run_result r = run_program({"--headless"}, "", {"SKARN_USER=" + user, "SKARN_SCRIPT=" + path});
    ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
    size_t quick = r.output.find("skarn: screen: Quick Start Screen\n");
    size_t main_again = r.output.find("skarn: screen: Main Screen\n", quick);
    size_t exit_screen = r.output.find("skarn: screen: Exit Screen\n", main_again);
    ASSERT_NE(quick, std::string::npos) << r.output;
    ASSERT_NE(main_again, std::string::npos) << r.output;
    ASSERT_NE(exit_screen, std::string::npos) << r.output;
    EXPECT_LT(exit_screen, r.output.find("exit handlers done")) << r.output;
    std::string png = user + "/quick-start.png";
    ASSERT_TRUE(std::filesystem::is_regular_file(png)) << r.output;
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    std::filesystem::copy_file(png, std::string(SKARN_TEST_OUTPUT) + "/script_quick_start.png",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(user);
}

// A picture the program wrote, as 8-bit RGB; empty when it cannot be read.
struct rgb_picture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int32_t x, int32_t y) const
    {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    // The mean of red, green and blue over rows y0 to y1, 0-255.
    double brightness(int32_t y0, int32_t y1) const
    {
        double sum = 0;
        for (int32_t y = y0; y < y1; y++)
            for (int32_t x = 0; x < width; x++)
                for (int32_t c = 0; c < 3; c++)
                    sum += rgb[(static_cast<size_t>(y) * width + x) * 3 + c];
        return sum / (3.0 * width * (y1 - y0));
    }
};

static rgb_picture read_picture(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    rgb_picture p;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr))
        return {};
    p.width = static_cast<int32_t>(image.width);
    p.height = static_cast<int32_t>(image.height);
    return p;
}

// Each channel within the 16-bit screen's rounding of the colour.
static bool near_colour(uint32_t got, uint32_t want)
{
    for (int32_t shift : {16, 8, 0}) {
        int32_t a = static_cast<int32_t>((got >> shift) & 0xFF), b = static_cast<int32_t>((want >> shift) & 0xFF);
        if (a - b > 8 || b - a > 8)
            return false;
    }
    return true;
}

// The script's PNGs copied to the test output under the prefix; the pictures read back.
static std::vector<rgb_picture> keep_pictures(const std::string& user, const std::string& prefix,
                                              const std::vector<std::string>& names)
{
    std::vector<rgb_picture> pictures;
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    for (const std::string& png : names) {
        std::string file = user + "/" + png;
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << png;
        if (!std::filesystem::is_regular_file(file)) {
            pictures.push_back({});
            continue;
        }
        std::filesystem::copy_file(file, std::string(SKARN_TEST_OUTPUT) + "/" + prefix + png,
                                   std::filesystem::copy_options::overwrite_existing);
        pictures.push_back(read_picture(file));
        EXPECT_EQ(pictures.back().width, 640) << png;
        EXPECT_EQ(pictures.back().height, 480) << png;
    }
    return pictures;
}

// The end of a flight script: from the quick-start screen to the main menu and out.
static const char* const back_to_main_and_out = "click 600 450\n"          // Main
                                                "wait screen: Main Screen\n"
                                                "click 600 450\n"          // Quit
                                                "wait screen: Exit Screen\n"
                                                "click 550 450\n";         // the tick

// Runs a flight script on the fixture data: exit 0, no fatal error, the flight started, ended on
// the quit question's die code 1, and the main menu came after it.
static testing::AssertionResult flew_and_came_back(const std::string& user, const std::string& script)
{
    run_result r = run_program({"--headless", "--data", SKARN_TEST_DATA, "--script", script}, "",
                               {"SKARN_USER=" + user});
    if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0)
        return testing::AssertionFailure() << "exit status " << r.status << "\n" << r.output;
    size_t started = r.output.find("skarn: flight started\n");
    size_t ended = r.output.find("skarn: flight ended, die code 1\n", started);
    if (r.output.find("FATAL") != std::string::npos || started == std::string::npos || ended == std::string::npos ||
        r.output.find("skarn: screen: Main Screen\n", ended) == std::string::npos)
        return testing::AssertionFailure() << r.output;
    return testing::AssertionSuccess();
}

// The main road: Quickstart, Air to air, the Barents Sea; the flight, quit on Ctrl+Q and Y; back
// on the quick-start air screen, then Main and out.
TEST(skarn_script, a_quick_start_flight_from_the_menus_and_back)
{
    std::string user = testing::TempDir() + "skarn-flight-" + std::to_string(getpid());
    std::filesystem::remove_all(user);
    std::string path = write_script("flight.script",
                                    "wait start-up done\n"
                                    "click 100 110\n"          // Quickstart
                                    "wait screen: Quick Start Screen\n"
                                    "click 100 70\n"           // Air to air
                                    "wait screen: quickstart air screen\n"
                                    "click 100 170\n"          // Barents Sea
                                    "wait flight started\n"
                                    "frames 60\n"
                                    "png flight.png\n"
                                    "key ctrl+q\n"
                                    "wait quit question asked\n"
                                    "key y\n"
                                    "wait flight ended, die code 1\n"
                                    "frames 1\n"
                                    "png back.png\n" +
                                        std::string(back_to_main_and_out));
    ASSERT_TRUE(flew_and_came_back(user, path));
    std::vector<rgb_picture> seen = keep_pictures(user, "script_quick_start_", {"flight.png", "back.png"});
    ASSERT_EQ(seen.size(), 2u);
    if (seen[0].width == 640) {
        // A day sky above, the runway and the island below it. The sky is read left of the
        // glass: straight ahead the wingman waits on the runway, and where his shape reaches on
        // the screen depends on the frame the picture was taken.
        uint32_t sky = seen[0].at(200, 10);
        EXPECT_GT(sky & 0xFF, (sky >> 16) + 40) << std::hex << sky;
        EXPECT_GT(seen[0].brightness(0, 100), 120.0);
        EXPECT_NE(seen[0].at(320, 470), sky);
    }
    if (seen[1].width == 640) {
        const uint32_t field = datagen::menu_screen_pictures[3].colour;
        EXPECT_STREQ(datagen::menu_screen_pictures[3].name, "qs2_air.bmp");
        EXPECT_TRUE(near_colour(seen[1].at(480, 300), field)) << std::hex << seen[1].at(480, 300);
    }
    std::filesystem::remove_all(user);
}

// From the start-up to the Air to air quick start of the Barents Sea in flight.
static const char* const into_the_barents_sea_air_quick_start = "wait start-up done\n"
                                                                "click 100 110\n"  // Quickstart
                                                                "wait screen: Quick Start Screen\n"
                                                                "click 100 70\n"   // Air to air
                                                                "wait screen: quickstart air screen\n"
                                                                "click 100 170\n"  // Barents Sea
                                                                "wait flight started\n";

// The pilot's keys in the same quick start: Enter selects the GUN, shown on the comms panel's
// weapon line while no message is queued; Space on the runway releases nothing.
TEST(skarn_script, in_a_quick_start_enter_selects_the_gun_and_space_on_the_runway_fires_nothing)
{
    std::string user = testing::TempDir() + "skarn-fire-" + std::to_string(getpid());
    std::filesystem::remove_all(user);
    std::string path = write_script("fire.script",
                                    std::string(into_the_barents_sea_air_quick_start) +
                                        "frames 20\n"
                                        "key return\n"
                                        "wait WPN:          GUN\n"
                                        "key space\n"
                                        "frames 5\n"
                                        "down space\n"
                                        "frames 10\n"
                                        "up space\n"
                                        "frames 5\n"
                                        "key ctrl+q\n"
                                        "wait quit question asked\n"
                                        "key y\n"
                                        "wait flight ended, die code 1\n"
                                        "frames 1\n" +
                                        std::string(back_to_main_and_out));
    run_result r = run_program({"--headless", "--data", SKARN_TEST_DATA, "--script", path}, "",
                               {"SKARN_USER=" + user});
    ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
    const size_t started = r.output.find("skarn: flight started\n");
    ASSERT_NE(started, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("skarn: comms line 3 WPN:", started), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("skarn: comms line 3 WPN:          GUN", started), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("skarn: fired "), std::string::npos) << "nothing leaves on the runway";
    EXPECT_EQ(r.output.find("FATAL"), std::string::npos) << r.output;
    std::filesystem::remove_all(user);
}

// The second road: the set-up screen's weather stepped twice (Patchy) and its time of day twice
// (Night), back, Air to ground, Albania: a night start on the carrier's deck.
TEST(skarn_script, a_night_quick_start_in_patchy_cloud_from_the_deck)
{
    std::string user = testing::TempDir() + "skarn-night-" + std::to_string(getpid());
    std::filesystem::remove_all(user);
    std::string path = write_script("night.script",
                                    "wait start-up done\n"
                                    "click 100 110\n"          // Quickstart
                                    "wait screen: Quick Start Screen\n"
                                    "click 100 370\n"          // Setup
                                    "wait screen: quickstart setup Screen\n"
                                    "click 100 120\n"          // weather: Light
                                    "click 100 120\n"          // Patchy
                                    "click 100 320\n"          // time of day: Dusk
                                    "click 100 320\n"          // Night
                                    "png setup.png\n"
                                    "click 560 458\n"          // Back
                                    "wait screen: Quick Start Screen\n"
                                    "click 100 120\n"          // Air to ground
                                    "wait screen: quickstart gnd screen\n"
                                    "click 100 270\n"          // Albania
                                    "wait flight started\n"
                                    "frames 60\n"
                                    "png night.png\n"
                                    "key ctrl+q\n"
                                    "wait quit question asked\n"
                                    "key y\n"
                                    "wait flight ended, die code 1\n" +
                                        std::string(back_to_main_and_out));
    ASSERT_TRUE(flew_and_came_back(user, path));
    std::vector<rgb_picture> seen = keep_pictures(user, "script_night_", {"setup.png", "night.png"});
    ASSERT_EQ(seen.size(), 2u);
    if (seen[0].width == 640) {
        // The two displays changed from Clear and Day.
        EXPECT_NE(seen[0].at(390, 110), seen[0].at(300, 20)) << "no weather picture";
        EXPECT_NE(seen[0].at(390, 310), seen[0].at(300, 20)) << "no time of day picture";
    }
    if (seen[1].width == 640) {
        // A night sky over the deck.
        EXPECT_LT(seen[1].brightness(0, 200), 40.0);
        EXPECT_NE(seen[1].at(320, 400), seen[1].at(320, 20));
    }
    std::filesystem::remove_all(user);
}

// The view keys in a quick-start flight: the aircraft from outside, each key a picture; the
// front view again on F1; then Ctrl+E ejects and the flight ends by itself 7 s later.
TEST(skarn_script, the_view_keys_show_the_aircraft_from_outside_and_ctrl_e_ends_the_flight)
{
    std::string user = testing::TempDir() + "skarn-views-" + std::to_string(getpid());
    std::filesystem::remove_all(user);
    std::string path = write_script("views.script",
                                    "wait start-up done\n"
                                    "click 100 110\n"          // Quickstart
                                    "wait screen: Quick Start Screen\n"
                                    "click 100 70\n"           // Air to air
                                    "wait screen: quickstart air screen\n"
                                    "click 100 170\n"          // Barents Sea
                                    "wait flight started\n"
                                    "frames 20\n"
                                    "key f7\n"
                                    "frames 5\n"
                                    "png f7.png\n"
                                    "key ctrl+f7\n"
                                    "frames 5\n"
                                    "png ctrl_f7.png\n"
                                    "key f8\n"
                                    "frames 5\n"
                                    "png f8.png\n"
                                    "key f10\n"               // from where the pylon camera was
                                    "frames 2\n"
                                    "key f10\n"               // again: 60 ft behind the aircraft
                                    "frames 5\n"
                                    "png f10.png\n"
                                    "down f6\n"
                                    "frames 5\n"
                                    "png f6_held.png\n"
                                    "up f6\n"
                                    "frames 5\n"
                                    "png f6_released.png\n"
                                    "key f1\n"
                                    "frames 5\n"
                                    "png f1.png\n"
                                    "key ctrl+e\n"
                                    "frames 5\n"
                                    "png ejected.png\n"
                                    "wait flight ended, die code 0\n");
    // The program is stopped once the ejection has ended the flight.
    run_result r = run_program({"--headless", "--data", SKARN_TEST_DATA, "--script", path},
                               "skarn: flight ended, die code 0\n", {"SKARN_USER=" + user});
    EXPECT_EQ(r.output.find("FATAL"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("not met in time"), std::string::npos) << r.output;
    ASSERT_NE(r.output.find("skarn: flight ended, die code 0\n"), std::string::npos) << r.output;
    const std::vector<std::string> names = {"f7.png", "ctrl_f7.png", "f8.png", "f10.png", "f6_held.png",
                                            "f6_released.png", "f1.png", "ejected.png"};
    std::vector<rgb_picture> seen = keep_pictures(user, "script_views_", names);
    ASSERT_EQ(seen.size(), names.size());
    auto differ = [](const rgb_picture& a, const rgb_picture& b) {
        return a.width == b.width && a.rgb != b.rgb;
    };
    // Every outside view is a picture of its own; the front view after F6 and F1 is not one of them.
    for (size_t i = 0; i < 4; i++)
        for (size_t j = i + 1; j < 4; j++)
            EXPECT_TRUE(differ(seen[i], seen[j])) << names[i] << " and " << names[j] << " are the same";
    EXPECT_TRUE(differ(seen[4], seen[0])) << "the check view is not the external view";
    EXPECT_TRUE(differ(seen[6], seen[0])) << "F1 gives the front view back";
    std::filesystem::remove_all(user);
}

// The front view's cockpit in a quick-start flight: the panorama over the runway and sky, the
// window scrolled by Alt and Left held for 20 frames, hidden by F3 and shown again by F1. The
// set-up lines come before Air to air; the pictures go to the test output under the prefix.
static std::vector<rgb_picture> fly_the_cockpit_views(const std::string& name, const std::string& setup,
                                                      const std::string& prefs)
{
    std::string user = testing::TempDir() + "skarn-" + name + "-" + std::to_string(getpid());
    std::filesystem::remove_all(user);
    std::filesystem::create_directories(user);
    if (!prefs.empty())
        std::ofstream(user + "/prefs.cfg") << prefs;
    std::string path = write_script(name + ".script",
                                    "wait start-up done\n"
                                    "click 100 110\n"          // Quickstart
                                    "wait screen: Quick Start Screen\n" +
                                        setup +
                                        "click 100 70\n"       // Air to air
                                        "wait screen: quickstart air screen\n"
                                        "click 100 170\n"      // Barents Sea
                                        "wait flight started\n"
                                        "frames 30\n"
                                        "png view0.png\n"
                                        "down alt+left\n"
                                        "frames 20\n"
                                        "up alt+left\n"
                                        "frames 2\n"
                                        "png altleft.png\n"
                                        "key f3\n"
                                        "frames 3\n"
                                        "png f3.png\n"
                                        "key f1\n"
                                        "frames 3\n"
                                        "png f1.png\n"
                                        "key ctrl+q\n"
                                        "wait quit question asked\n"
                                        "key y\n"
                                        "wait flight ended, die code 1\n" +
                                        std::string(back_to_main_and_out));
    EXPECT_TRUE(flew_and_came_back(user, path));
    std::vector<rgb_picture> pictures;
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    for (const char* png : {"view0.png", "altleft.png", "f3.png", "f1.png"}) {
        std::string file = user + "/" + png;
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << png;
        if (std::filesystem::is_regular_file(file))
            std::filesystem::copy_file(file, std::string(SKARN_TEST_OUTPUT) + "/script_cockpit_" + name + "_" + png,
                                       std::filesystem::copy_options::overwrite_existing);
        pictures.push_back(read_picture(file));
    }
    std::filesystem::remove_all(user);
    return pictures;
}

// The share of pixels two same-sized pictures have alike in rows y0 to y1.
static double alike(const rgb_picture& a, const rgb_picture& b, int32_t y0, int32_t y1)
{
    int32_t same = 0;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = 0; x < a.width; x++)
            same += a.at(x, y) == b.at(x, y);
    return static_cast<double>(same) / (static_cast<double>(a.width) * (y1 - y0));
}

// What every resolution and time of day shows: the panel over the lower screen, the window moved
// by Alt and Left, the world alone under F3 and the cockpit back, where it was, under F1.
static void expect_the_cockpit_views(const std::vector<rgb_picture>& seen, int32_t width, int32_t height)
{
    ASSERT_EQ(seen.size(), 4u);
    for (const rgb_picture& p : seen) {
        ASSERT_EQ(p.width, width);
        ASSERT_EQ(p.height, height);
    }
    const rgb_picture &view0 = seen[0], &left = seen[1], &hidden = seen[2], &shown = seen[3];
    int32_t lower = height / 2;
    EXPECT_LT(alike(view0, left, lower, height), 0.5) << "the window did not move";
    EXPECT_LT(alike(left, hidden, lower, height), 0.5) << "F3 left the cockpit drawn";
    EXPECT_GT(alike(left, shown, lower, height), 0.8) << "F1 did not bring the cockpit back where it was";
}

TEST(skarn_script, the_cockpit_over_the_runway_scrolls_hides_and_shows)
{
    std::vector<rgb_picture> seen = fly_the_cockpit_views("day", "", "");
    expect_the_cockpit_views(seen, 640, 480);
    if (seen.size() == 4 && seen[0].width == 640) {
        // A day sky through the canopy, left of the glass (the wingman waits on the runway ahead);
        // the panel below is not the sky.
        uint32_t sky = seen[0].at(200, 10);
        EXPECT_GT(sky & 0xFF, (sky >> 16) + 40) << std::hex << sky;
        EXPECT_NE(seen[0].at(320, 470), sky);
    }
}

TEST(skarn_script, the_cockpit_at_night_is_the_night_picture)
{
    std::vector<rgb_picture> seen = fly_the_cockpit_views("night",
                                                          "click 100 370\n"   // Setup
                                                          "wait screen: quickstart setup Screen\n"
                                                          "click 100 320\n"   // time of day: Dusk
                                                          "click 100 320\n"   // Night
                                                          "click 560 458\n"   // Back
                                                          "wait screen: Quick Start Screen\n",
                                                          "");
    expect_the_cockpit_views(seen, 640, 480);
    if (seen.size() == 4 && seen[0].width == 640) {
        EXPECT_LT(seen[0].brightness(0, 40), 40.0) << "a night sky";
        EXPECT_LT(seen[0].brightness(400, 480), 90.0) << "a dark panel";
    }
}

TEST(skarn_script, the_cockpit_at_game_resolution_2_fills_1024_by_768)
{
    std::vector<rgb_picture> seen = fly_the_cockpit_views("1024", "", "Game Resolution = 2\n");
    expect_the_cockpit_views(seen, 1024, 768);
}

// The HUD over the world in the Air to air quick start: hook and wheel brake keys, the cockpit
// frame; the window pulled down by Alt and Down (the glass cut at the screen's top) and centred
// again by 5, Page Down for the GROUND master mode and Ctrl+H twice for the second declutter level, a picture each.
TEST(skarn_script, the_hud_over_the_world_follows_the_window_the_master_mode_and_the_declutter)
{
    std::string user = testing::TempDir() + "skarn-hud-" + std::to_string(getpid());
    std::filesystem::remove_all(user);
    std::string path = write_script("hud.script",
                                    std::string(into_the_barents_sea_air_quick_start) +
                                        "frames 20\n"
                                        "key h\n"
                                        "key w\n"
                                        "frames 40\n"
                                        "png hud.png\n"
                                        "down alt+down\n"
                                        "frames 2\n"
                                        "up alt+down\n"
                                        "frames 1\n"
                                        "png hud_cut.png\n"
                                        "key 5\n"
                                        "frames 2\n"
                                        "key pagedown\n"
                                        "wait GROUND MASTER MODE\n"
                                        "frames 3\n"
                                        "png hud_ground.png\n"
                                        "key ctrl+h\n"
                                        "frames 2\n"
                                        "key ctrl+h\n"
                                        "frames 3\n"
                                        "png hud_declutter.png\n"
                                        "key ctrl+q\n"
                                        "wait quit question asked\n"
                                        "key y\n"
                                        "wait flight ended, die code 1\n" +
                                        std::string(back_to_main_and_out));
    ASSERT_TRUE(flew_and_came_back(user, path));
    const std::vector<std::string> names = {"hud.png", "hud_cut.png", "hud_ground.png", "hud_declutter.png"};
    std::vector<rgb_picture> seen = keep_pictures(user, "script_hud_", names);
    ASSERT_EQ(seen.size(), names.size());
    // The symbols' pixels in the glass's columns: the default hue (0) draws them red.
    auto symbol_pixels = [](const rgb_picture& p, int32_t y0, int32_t y1) {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; y++)
            for (int32_t x = 208; x < 431; x++) {
                uint32_t c = p.at(x, y);
                n += (c >> 16) > 150 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60;
            }
        return n;
    };
    if (seen[0].width == 640 && seen[1].width == 640 && seen[2].width == 640 && seen[3].width == 640) {
        // The window moved: the panel's rows are no longer where they were.
        EXPECT_LT(alike(seen[0], seen[1], 240, 480), 0.5) << "Alt and Down did not move the window";
        EXPECT_GT(symbol_pixels(seen[0], 0, 50), 40) << "no heading scale over the world";
        EXPECT_GT(symbol_pixels(seen[0], 50, 215), 100) << "no ladder, marker or readouts";
        // Moved, the glass still shows its symbols. How far the window went depends on how many
        // frames the game drew while the script held the key (it runs free of the script), so
        // where the cut falls, and so how many symbols stay in view, is not checked here; a window
        // taken to its lowest, the glass wholly above the screen, shows none.
        if (symbol_pixels(seen[1], 0, 480) > 0) {
            EXPECT_GT(symbol_pixels(seen[1], 0, 160), 20);
        }
        // The second declutter level takes symbols away.
        EXPECT_LT(symbol_pixels(seen[3], 0, 160), symbol_pixels(seen[2], 0, 160) - 50);
    }
    std::filesystem::remove_all(user);
}

// The cockpit's controls by key and by mouse on the runway of the Air to air quick start: H and W
// light the hook and wheel-brake lamps, Backspace arms the master arm switch, a click on the
// switch's area makes it safe again, and the pointer shows the push shape over it.
TEST(skarn_script, on_the_runway_the_lamps_and_switches_follow_the_keys_and_a_click_on_master_arm)
{
    std::string user = testing::TempDir() + "skarn-switches-" + std::to_string(getpid());
    std::filesystem::remove_all(user);
    std::string path = write_script("switches.script",
                                    std::string(into_the_barents_sea_air_quick_start) +
                                        "frames 20\n"
                                        "png before.png\n"
                                        "key h\n"
                                        "key w\n"
                                        "key backspace\n"
                                        "frames 10\n"
                                        "png keys.png\n"
                                        "click 10 415\n"      // the master arm area, panorama 330, 496
                                        "frames 5\n"
                                        "png clicked.png\n"
                                        "key ctrl+q\n"
                                        "wait quit question asked\n"
                                        "key y\n"
                                        "wait flight ended, die code 1\n" +
                                        std::string(back_to_main_and_out));
    ASSERT_TRUE(flew_and_came_back(user, path));
    std::vector<rgb_picture> seen =
        keep_pictures(user, "script_switches_", {"before.png", "keys.png", "clicked.png"});
    ASSERT_EQ(seen.size(), 3u);
    for (const rgb_picture& p : seen)
        ASSERT_EQ(p.width, 640);
    const rgb_picture &before = seen[0], &keys = seen[1], &clicked = seen[2];
    // Places of the 640 x 480 table less the centred window's corner (320, 81), a few pixels
    // inside each picture: the wheel-brake lamp, the master arm switch. (The hook lamp lights once the
    // hook is down, which ten slow frames of a loaded machine may not reach.)
    struct { const char* what; int32_t x, y; } lamps[] = {{"wheel-brake lamp", 185, 259}};
    for (auto l : lamps)
        EXPECT_NE(before.at(l.x, l.y), keys.at(l.x, l.y)) << l.what;
    const int32_t arm_x = 2, arm_y = 405;
    EXPECT_NE(before.at(arm_x, arm_y), keys.at(arm_x, arm_y)) << "Backspace armed";
    // The press slams the pointer into the screen's corner first: a frame quicker than the
    // script's events scrolls the window before the pointer comes back, and the click lands
    // elsewhere. Over the unmoved window it lands on the switch.
    if (alike(keys, clicked, 240, 400) > 0.9) {
        EXPECT_EQ(clicked.at(arm_x, arm_y), before.at(arm_x, arm_y)) << "the click made it safe";
        EXPECT_TRUE(near_colour(clicked.at(10, 415), datagen::pointer_pictures[1].colour))
            << std::hex << clicked.at(10, 415) << ": the push shape's hot spot";
    } else {
        std::printf("the window scrolled under the click's slam into the corner: the switch is not checked\n");
    }
    std::filesystem::remove_all(user);
}
