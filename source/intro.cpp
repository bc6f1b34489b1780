// source/intro.cpp
#include "source/intro.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "library/animplay/animplay.h"
#include "library/direct3d/colour.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/loadgfx.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/ui/repaint.h"
#include "library/system/event.h"
#include "library/system/mouse.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "platform/files.h"
#include "source/initpref.h"
#include "source/sound/music.h"

namespace skarn {

// Plays the game's movies and runs its closing fade and ending picture. Movie requests go through
// animplay, which looks for the file and pauses the music around playback; the three campaign
// wrappers also record that their movie has had its turn. At the end goodbye_sequence raises the
// fader and hands over to display_cheat_goodbye_sequence, which shows a picture only if
// display_weird_ending_screens is nonzero.
int32_t already_played_barents_anim, already_played_india_anim, already_played_albania_anim;
int32_t display_weird_ending_screens;

// Holds the caller's pointers, not copies, so the strings must stay valid as long as movies may be
// played.
static const char* movie_roots[movie_root_limit];
static int32_t movie_root_count;

// Replaces the whole list. A null array or a count of 0 empties it, which sends find_movie back to
// the data folder; roots beyond movie_root_limit are dropped.
void set_movie_roots(const char* const* roots, int32_t count)
{
    movie_root_count = 0;
    for (int32_t i = 0; roots && i < count && i < movie_root_limit; i++)
        movie_roots[movie_root_count++] = roots[i];
}

// The movie's path under the first root that has it; false when none has.
static bool find_movie(const char* name, std::string& path)
{
    const std::string relative = std::string("Animations\\") + name;
    if (movie_root_count == 0) {
        // The data folder: the read-only path the start-up registered.
        const char* data = read_only_path ? read_only_path : "";
        return platform::resolve_path(data, relative.c_str(), false, path) && platform::is_regular_file(path.c_str());
    }
    // Earlier roots win. Once any root is set, the data folder is no longer searched unless it is
    // in the list.
    for (int32_t i = 0; i < movie_root_count; i++)
        if (platform::resolve_path(movie_roots[i], relative.c_str(), false, path) &&
            platform::is_regular_file(path.c_str()))
            return true;
    return false;
}

void animplay(const char* name)
{
    if (!animations_enabled || !name)
        return;
    std::string path;
    if (!find_movie(name, path))
        return;
    // Reached only with a movie in hand, so a missing file doesn't interrupt the music. Stop and
    // restore must stay paired around playback.
    save_and_stop_music();
    DSPlayAnimation(path.c_str());
    restore_music();
}

void intro_sequence() { animplay("tarselm.mpg"); }

void do_murmansk_anim()
{
    animplay("murmansk.mpg");
    // Set even if animplay returned without playing anything, so the flag means the movie was due,
    // not that it was seen.
    already_played_barents_anim = 1;
}

void do_srilanka_anim()
{
    animplay("india.mpg");
    already_played_india_anim = 1;
}

void do_albania_anim()
{
    animplay("albania.mpg");
    already_played_albania_anim = 1;
}

constexpr int32_t fader_steps = 50;
constexpr int32_t fader_full = 0x7FFFFFFF;

static void step_fader(fader_record* fader, bool down)
{
    for (int32_t i = 0; i < fader_steps; i++) {
        // 64 bits are needed because fader_full times 50 overflows 32. Going up, step 25 gives
        // 0x7FFFFFFF x 25 / 50 = 1073741823.
        int64_t share = down ? fader_steps - i : i;
        set_fader_level(fader, static_cast<int32_t>(fader_full * share / fader_steps));
    }
    // The loop stops one step short, at 49/50 going up or 1/50 going down; this sets the exact end
    // level.
    set_fader_level(fader, down ? 0 : fader_full);
}

void goodbye_sequence()
{
    set_mouse_pointer(mp_wait);
    fader_record* fader = create_fader(0, 256);
    screen_record* screen = create_screen(video_screen_width, video_screen_height);
    set_active_screen(screen);
    mouse_off();
    step_fader(fader, false);
    if (display_weird_ending_screens) {
        destroy_screen(screen);
        destroy_fader(fader);
    }
    display_cheat_goodbye_sequence();
}

// The picture into the active screen through its own palette; false when it is missing.
static bool show_ending_picture(const char* name)
{
    if (!file_exists(name))
        return false;
    uint8_t* indices = nullptr;
    uint8_t palette[768] = {};
    int32_t width = 0, height = 0;
    if (!load_lbm_graphics(name, &indices, 0, 0, 0, palette, &width, &height) || !indices)
        return false;
    // Converting the 256 palette entries once leaves a plain table lookup for each pixel.
    uint16_t table[256];
    for (int32_t i = 0; i < 256; i++)
        table[i] = GetRGBColour(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
    // A picture larger than the screen is cut at the right and bottom; a smaller one leaves the
    // rest of the buffer untouched.
    int32_t w = width < screen_width ? width : screen_width, h = height < screen_height ? height : screen_height;
    // Rows advance by each side's own stride: the screen's includes screen_modulo, the picture's
    // is its full width, not the clipped w. An 800-wide picture on a 640-wide screen copies 640
    // pixels, and its second row starts at index 800.
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            screen_buffer[static_cast<size_t>(y) * (screen_width + screen_modulo) + x] =
                table[indices[static_cast<size_t>(y) * width + x]];
    std::free(indices);
    return true;
}

void display_cheat_goodbye_sequence()
{
    if (!display_weird_ending_screens)
        return;
    // Any nonzero value other than 2 or 3 selects the last picture.
    const char* name = display_weird_ending_screens == 2   ? "menuscrn\\sunset.lbm"
                       : display_weird_ending_screens == 3 ? "menuscrn\\seashore.lbm"
                                                           : "menuscrn\\jelvo.lbm";
    screen_record* screen = create_screen(video_screen_width, video_screen_height);
    set_active_screen(screen);
    event_record discarded;
    while (get_event(&discarded)) {
    }
    // Taken before loading, so loading and fading count towards the minimum display time below.
    int32_t start = clock();
    if (show_ending_picture(name)) {
        // Both display buffers hold the picture.
        for (int32_t i = 0; i < 2; i++) {
            down_load_windows_screen();
            DDFlip();
        }
    }
    fader_record* fader = create_fader(0, 256);
    step_fader(fader, true);
    destroy_fader(fader);
    // The unsigned difference stays correct when the clock passes the signed limit.
    while (static_cast<uint32_t>(clock()) - static_cast<uint32_t>(start) < 1000u)
        sleep(1);
    destroy_screen(screen);
}

// Removes events up to and including the first match; later ones stay queued. Events that don't
// match are lost to other readers.
int32_t check_user_interaction()
{
    constexpr int32_t key_event = 1, mouse_button_event = 3, space_release = 185;
    event_record e;
    while (get_event(&e)) {
        if ((e.type == key_event && e.z == space_release) || e.type == mouse_button_event)
            return 1;
    }
    return 0;
}

} // namespace skarn
