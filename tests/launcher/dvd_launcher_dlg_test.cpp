// tests/launcher/dvd_launcher_dlg_test.cpp
#include "launcher/dvd_launcher_dlg.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/resources.h"
#include "tests/support/file_tree.h"

using namespace launcher;

// Tests the launcher's dialog layout, its starting of installers, its error texts, its line
// wrapping and its bitmaps. The start tests run real child processes: make_stubs writes shell
// scripts in place of the installers, start_installer launches one, and wait_for must return
// before the markers are looked at, or the script may not have written them yet. The languages
// array is indexed by button number, so its order has to match the button constants.
static const char* const languages[button_count] = {"English", "French", "German"};

TEST(dialog_units_to_pixels, gives_the_dialog_and_its_controls_at_eight_point_ms_sans_serif)
{
    // The title's 305 by 180 is also the size of the title bitmap checked further down, so the
    // picture fills its rectangle exactly.
    struct { const char* what; dialog_rect got, expected; } cases[] = {
        {"dialog", dialog_client_rect(), {0, 0, 323, 270}},
        {"title", title_rect(), {8, 8, 305, 180}},
        {"GB", button_rect(button_english), {23, 203, 75, 57}},
        {"Fr", button_rect(button_french), {122, 203, 75, 57}},
        {"De", button_rect(button_german), {221, 203, 75, 57}},
    };
    for (auto c : cases) {
        EXPECT_EQ(c.got.x, c.expected.x) << c.what;
        EXPECT_EQ(c.got.y, c.expected.y) << c.what;
        EXPECT_EQ(c.got.width, c.expected.width) << c.what;
        EXPECT_EQ(c.got.height, c.expected.height) << c.what;
    }
    EXPECT_STREQ(flag_buttons[button_english].text, "GB");
    EXPECT_STREQ(flag_buttons[button_french].text, "Fr");
    EXPECT_STREQ(flag_buttons[button_german].text, "De");
}

// Three stub installers under root that each leave a marker naming their language, their
// argv[0] and their working directory.
static void make_stubs(const file_tree& tree, const std::string& root)
{
    for (const char* language : languages) {
        // The marker's name is relative, so the file lands in whatever directory the installer was
        // started in. Its place is therefore part of what the tests check, along with the two
        // lines inside it.
        std::string stub = root + language + "/Setup.exe";
        tree.write(stub, std::string("#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$(pwd)\" > \"started ") + language
                             + "\"\n");
        // Without the execute bit the system would refuse to start the script.
        chmod(tree.path(stub).c_str(), 0755);
    }
}

static int wait_for(pid_t child)
{
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so it is taken up again. The raw
    // status is returned; 0 means a normal exit with code 0.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

TEST(start_installer, each_flag_starts_its_own_installer_only)
{
    for (int button = 0; button < button_count; button++) {
        // A new tree for each button, so a marker from an earlier round cannot pass for this
        // one's.
        file_tree tree;
        make_stubs(tree, "disc/");
        EXPECT_EQ(installer_path(tree.path("disc"), button), tree.path("disc/") + languages[button] + "/Setup.exe");
        pid_t child = 0;
        ASSERT_EQ(start_installer(tree.path("disc"), button, &child), 0) << languages[button];
        EXPECT_EQ(wait_for(child), 0);
        // Looks for all three markers, so starting a second installer as well would also fail the
        // test.
        for (int other = 0; other < button_count; other++) {
            std::string marker = std::string("disc/started ") + languages[other];
            EXPECT_EQ(tree.exists(marker), other == button) << languages[button] << " started " << languages[other];
        }
    }
}

// With a shell between the launcher and the installer, this root would run "touch x".
TEST(start_installer, takes_the_root_as_it_stands_without_a_shell)
{
    file_tree tree;
    char here[PATH_MAX];
    ASSERT_TRUE(getcwd(here, sizeof here));
    // A command run by a shell from the launcher's directory would now leave its file inside the
    // tree, where the loop below looks for it.
    ASSERT_EQ(chdir(tree.root.c_str()), 0);
    std::string root = tree.path("my disc; $(touch x) `touch y`");
    make_stubs(tree, "my disc; $(touch x) `touch y`/");
    pid_t child = 0;
    ASSERT_EQ(start_installer(root, button_french, &child), 0);
    EXPECT_EQ(wait_for(child), 0);
    // The first line is the script's own path and the second its working directory, both with the
    // odd characters unchanged.
    EXPECT_EQ(tree.read("my disc; $(touch x) `touch y`/started French"), root + "/French/Setup.exe\n" + root + "\n");
    // Both places are searched because a stray command could run before or after the change into
    // the root.
    for (const char* made : {"x", "y", "my disc; $(touch x) `touch y`/x", "my disc; $(touch x) `touch y`/y"})
        EXPECT_FALSE(tree.exists(made)) << made;
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    EXPECT_EQ(chdir(here), 0);
}

// The installer runs in the root, so a root relative to the launcher's own directory must be
// made whole before the child changes there.
TEST(start_installer, finds_a_relative_root_from_the_launchers_directory)
{
    file_tree tree;
    char here[PATH_MAX];
    ASSERT_TRUE(getcwd(here, sizeof here));
    make_stubs(tree, "media/disc/");
    ASSERT_EQ(chdir(tree.path("media").c_str()), 0);
    pid_t child = 0;
    // Were "disc" kept relative, the child, already inside media/disc, would look for
    // disc/German/Setup.exe below it and find nothing.
    ASSERT_EQ(start_installer("disc", button_german, &child), 0);
    EXPECT_EQ(wait_for(child), 0);
    EXPECT_EQ(tree.read("media/disc/started German"),
              tree.path("media/disc/German/Setup.exe") + "\n" + tree.path("media/disc") + "\n");
    EXPECT_EQ(chdir(here), 0);
}

TEST(start_installer, reports_a_missing_or_unrunnable_installer_with_the_systems_reason)
{
    file_tree tree;
    make_stubs(tree, "disc/");
    tree.write("disc/French/Setup.exe", "#!/bin/sh\ntouch started\n");     // not executable
    // Set explicitly because make_stubs has already made this file executable, and rewriting its
    // contents need not change the mode.
    chmod(tree.path("disc/French/Setup.exe").c_str(), 0644);
    std::filesystem::remove(tree.path("disc/German/Setup.exe"));
    struct { std::string root; int button, error; const char* text; } cases[] = {
        {tree.path("disc"), button_german, ENOENT, "Cannot start German/Setup.exe: No such file or directory"},
        {tree.path("disc"), button_french, EACCES, "Cannot start French/Setup.exe: Permission denied"},
        {tree.path("nowhere"), button_english, ENOENT, "Cannot start English/Setup.exe: No such file or directory"},
    };
    for (auto& c : cases) {
        pid_t child = 0;
        // The error must come back from the call itself, as the number the system gave; there is
        // no child to wait for in these cases.
        int error = start_installer(c.root, c.button, &child);
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(start_failure_text(c.button, error), c.text);
    }
    // This is the marker the French script would leave if it ran in spite of its mode.
    EXPECT_FALSE(tree.exists("disc/started"));
}

TEST(wrap_text, breaks_at_spaces_within_the_width_and_cuts_longer_words)
{
    // A width of 30 holds five of these letters, so "ab cd" just fits once its double space is
    // reduced to one, and the ten-letter word is cut into two fives. At width 5 each line still
    // takes one letter, without which the wrapping could never move on.
    struct { std::string text; int32_t width; std::vector<std::string> lines; } cases[] = {
        {"", 307, {}},
        {"   ", 307, {}},
        {"Cannot start German/Setup.exe: Permission denied", 307,
         {"Cannot start German/Setup.exe: Permission denied"}},
        {"Cannot start German/Setup.exe: No such file or directory", 307,
         {"Cannot start German/Setup.exe: No such file or", "directory"}},
        {"ab  cd", 30, {"ab cd"}},
        {"ab cdefghijkl m", 30, {"ab", "cdefg", "hijkl", "m"}},
        {"abc", 5, {"a", "b", "c"}},
    };
    for (auto& c : cases)
        EXPECT_EQ(wrap_text(c.text, c.width), c.lines) << '"' << c.text << "\" in " << c.width;
}

// The bit depth a BMP file says it has, read from its header.
static int file_bit_count(const resource& r)
{
    // The depth is a two-byte number at offset 28, low byte first, so 30 bytes are needed. The 0
    // for anything shorter matches no expected depth and fails the test.
    if (r.size < 30)
        return 0;
    return r.data[28] | r.data[29] << 8;
}

static uint32_t colour_at(SDL_Surface* s, int x, int y)
{
    uint8_t r = 0, g = 0, b = 0;
    SDL_LockSurface(s);
    // Rows are stepped by pitch, as a row may be padded beyond its pixels. For a surface with a
    // palette the value read is an index, which SDL_GetRGB turns into a colour.
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    uint32_t value = 0;
    std::memcpy(&value, p, s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    SDL_GetRGB(value, s->format, &r, &g, &b);
    return static_cast<uint32_t>(r) << 16 | g << 8 | b;
}

TEST(load_resource_bitmap, gives_the_flags_title_and_icons_at_their_sizes_and_depths)
{
    // Each point lies well inside one area of its picture, such as the blue band at the left of
    // the French flag or the black one at the top of the German. The title's point and colour are
    // placeholders that the loop skips.
    struct { int id; int width, height, bit_count, x, y; uint32_t colour; } cases[] = {
        {resource_english_flag, 60, 45, 4, 30, 22, 0xFF0000},   // the red cross
        {resource_french_flag, 60, 45, 4, 10, 22, 0x0000FF},
        {resource_german_flag, 60, 45, 4, 30, 5, 0x000000},
        {resource_title, 305, 180, 24, 0, 0, 0},
        {resource_icon_large, 32, 32, 4, 0, 0, 0xFFFFFF},
        {resource_icon_small, 16, 16, 4, 0, 0, 0xFFFFFF},
    };
    for (auto c : cases) {
        // The depth is read from the file's bytes because the loaded surface no longer shows it
        // for the four-bit pictures.
        EXPECT_EQ(file_bit_count(resources[c.id]), c.bit_count) << c.id;
        SDL_Surface* s = load_resource_bitmap(c.id);
        // Stops the test here, since the lines below read through the pointer.
        ASSERT_TRUE(s) << c.id << ": " << SDL_GetError();
        EXPECT_EQ(s->w, c.width) << c.id;
        EXPECT_EQ(s->h, c.height) << c.id;
        if (c.bit_count == 4) {
            // SDL widens four bits a pixel to eight and keeps the sixteen colours.
            ASSERT_TRUE(s->format->palette) << c.id;
            EXPECT_EQ(s->format->palette->ncolors, 16) << c.id;
        } else {
            EXPECT_EQ(s->format->BitsPerPixel, c.bit_count) << c.id;
        }
        if (c.id != resource_title) {
            EXPECT_EQ(colour_at(s, c.x, c.y), c.colour) << c.id;
        }
        SDL_FreeSurface(s);
    }
}
