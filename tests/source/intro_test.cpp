// tests/source/intro_test.cpp
// The movies, their search under the data roots, the war-zone flags and the end of the program.
#include "source/intro.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/animplay/animplay.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/system/event.h"
#include "library/system/mouse.h"
#include "library/ui/repaint.h"
#include "source/calllog.h"
#include "source/initpref.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"

using namespace skarn;

namespace {

// Checks which movie file is played and from which root, that the music stops and resumes around
// it, and that the already-played flags are set even when nothing plays. The movies fixture
// registers two file trees as roots in search order, and the tests read the outcome from the
// animation counter, the last path and the call log, which music_calls reduces to its two music
// entries. The last two tests need no movies: one runs goodbye_sequence on a prepared display, the
// other feeds event queues to check_user_interaction.
std::vector<std::string> music_calls()
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < call_log_count(); i++) {
        std::string e = call_log_entry(i);
        if (e == "save_and_stop_music" || e == "restore_music")
            out.push_back(e);
    }
    return out;
}

struct movies : testing::Test {
    file_tree first, second;
    // Holds pointers into the strings of first and second, so it is valid only as long as those
    // two members are.
    const char* roots[2] = {nullptr, nullptr};
    void SetUp() override
    {
        roots[0] = first.root.c_str();
        roots[1] = second.root.c_str();
        set_movie_roots(roots, 2);
        animations_enabled = 1;
        // Without this, music calls logged by an earlier test would appear in music_calls.
        clear_call_log();
    }
    // Drops the roots before the trees and the strings they point into are destroyed.
    void TearDown() override { set_movie_roots(nullptr, 0); }
};

TEST_F(movies, a_movie_under_two_roots_plays_once_from_the_first_with_the_music_stopped_around_it)
{
    // The folder and file are found without regard to case.
    first.write("ANIMATIONS/Murmansk.MPG", "movie");
    second.write("Animations/murmansk.mpg", "movie");
    // The counter is not reset between tests, so only the difference from this value counts.
    int32_t before = animations_played();
    do_murmansk_anim();
    EXPECT_EQ(animations_played(), before + 1);
    EXPECT_EQ(std::string(last_animation_path()), first.path("ANIMATIONS/Murmansk.MPG"));
    // Comparing the whole list proves exactly one stop followed by one restore, even with the
    // movie under both roots.
    EXPECT_EQ(music_calls(), (std::vector<std::string>{"save_and_stop_music", "restore_music"}));
    EXPECT_EQ(already_played_barents_anim, 1);

    // Only the second root has this one.
    second.write("Animations/TarSelm.mpg", "movie");
    intro_sequence();
    EXPECT_EQ(animations_played(), before + 2);
    EXPECT_EQ(std::string(last_animation_path()), second.path("Animations/TarSelm.mpg"));
}

TEST_F(movies, with_movies_off_or_missing_nothing_plays_and_the_war_zone_is_still_marked)
{
    first.write("Animations/india.mpg", "movie");
    first.write("Animations/albania.mpg", "movie");
    first.folder("Animations/murmansk.mpg");    // a folder is no movie
    int32_t before = animations_played();
    animations_enabled = 0;
    do_srilanka_anim();
    do_albania_anim();
    animations_enabled = 1;
    // Movies are on again here, so it is the folder bearing the movie's name that keeps this one
    // from playing.
    do_murmansk_anim();
    animplay("none.mpg");
    EXPECT_EQ(animations_played(), before);
    EXPECT_TRUE(music_calls().empty());
    EXPECT_EQ(already_played_barents_anim, 1);
    EXPECT_EQ(already_played_india_anim, 1);
    EXPECT_EQ(already_played_albania_anim, 1);
}

TEST(goodbye, shows_the_wait_pointer_over_a_screen_of_the_video_size_and_no_ending_picture)
{
    register_read_only_path(SKARN_TEST_DATA);
    test_support::set_up_display();
    install_mouse();
    // Starts from another pointer, so mp_wait can only come from goodbye_sequence.
    set_mouse_pointer(mp_arrow);
    display_weird_ending_screens = 0;
    goodbye_sequence();
    EXPECT_EQ(get_mouse_pointer(), mp_wait);
    ASSERT_NE(active_screen, nullptr);
    // Keeps the width comparison below from passing as 0 equal to 0.
    EXPECT_GT(video_screen_width, 0);
    EXPECT_EQ(screen_width, video_screen_width);
    EXPECT_EQ(screen_height, video_screen_height);
}

TEST(user_interaction, a_space_release_or_a_mouse_button_answers_1_and_anything_else_empties_the_queue)
{
    struct {
        std::vector<event_record> queue;
        int32_t answer;
        // In the third row the release, 185 = 57 + 128, answers at once and leaves the event
        // behind it queued. In the second, the press 57 and the other release 186 do not answer,
        // so the queue is read to its end.
        int32_t left;   // events still queued after the answer
    } cases[] = {
        {{}, 0, 0},
        {{{1, 57, 0, 0, 0}, {2, 0, 5, 5, 0}, {1, 185 + 1, 0, 0, 0}}, 0, 0},
        {{{1, 57, 0, 0, 0}, {1, 185, 0, 0, 0}, {2, 0, 1, 1, 0}}, 1, 1},
        {{{2, 0, 1, 1, 0}, {3, 1, 0, 0, 0}}, 1, 0},
    };
    for (const auto& c : cases) {
        event_record e;
        // Empties what an earlier case or test left, which would otherwise change both the answer
        // and the count.
        while (get_event(&e)) {
        }
        for (const event_record& q : c.queue)
            ASSERT_EQ(post_event(&q), 1);
        EXPECT_EQ(check_user_interaction(), c.answer);
        int32_t left = 0;
        while (get_event(&e))
            left++;
        EXPECT_EQ(left, c.left);
    }
}

} // namespace
