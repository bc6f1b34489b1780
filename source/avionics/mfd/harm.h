// source/avionics/mfd/harm.h
#pragma once

#include "source/avionics/mfd/mfd.h"    // the HARM's ground target, drone or site

namespace skarn {

struct gameplay_object;

// The HARM page's self-protect threat check, run every step while the HARM mode is 2.
// Stand-ins until the page is built: each notes its call (source/calllog.h).
void as_we_are_in_sp_harm_mode_check_to_see_if_there_are_any_threats();
// The stores page's HARM override ("HARM OVRD"), read by the HARM page and the HUD; until the
// page is built it stays as set.
extern int32_t temporary_harm_override_selected;

// Least form until the page is built: stores the two (at most one set); both none also clears
// the current target's kind.
void harm_make_target_current_ground_target(drone_record* drone, gameplay_object* site);

// The HARM page (4) and its flight-start set-up; until the page is built it draws nothing.
void mfd_harm_display(const mfd_viewport& viewport, int32_t side);
void initialise_mfd_harm();
// The self-protect engagement's status line the stores, Maverick and SLAM pages draw while
// found_a_sp_harm_threat is set; until the page is built it draws nothing.
void display_harm_status();

} // namespace skarn
