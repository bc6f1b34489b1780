// source/intro.h
#pragma once
#include <cstdint>

namespace skarn {

// The movies: the intro at start-up and one per war zone the first time it is entered from
// the map screen, and the goodbye sequence when the player quits from the main screen.

// Set once the war zone's movie has been played (or would have been: movies off or missing).
extern int32_t already_played_barents_anim, already_played_india_anim, already_played_albania_anim;
// Selects an ending picture for the goodbye sequence; 0, and set by nothing.
extern int32_t display_weird_ending_screens;

// The folders searched for "Animations/<name>" (any case), in order; none given: the data
// folder. A list of at most movie_root_limit roots, kept as given (the caller keeps the texts).
constexpr int32_t movie_root_limit = 8;
void set_movie_roots(const char* const* roots, int32_t count);

// Plays one movie while animations_enabled is set: from the first root that has it, with the
// music saved and stopped around it; nothing when none has it.
void animplay(const char* name);
void intro_sequence();          // "tarselm.mpg"
void do_murmansk_anim();        // war zone 1, "murmansk.mpg"
void do_srilanka_anim();        // war zone 2, "india.mpg"
void do_albania_anim();         // war zone 3, "albania.mpg"

// The wait pointer, a video-sized screen made active with the mouse hidden, the (empty)
// palette fader stepped to full, then the ending picture.
void goodbye_sequence();
// The ending picture: nothing while display_weird_ending_screens is 0.
void display_cheat_goodbye_sequence();
// Empties the event queue: 1 at a space-bar release or a mouse-button change, else 0.
int32_t check_user_interaction();

} // namespace skarn
