// source/avionics/mfd/harm.h
#pragma once

namespace skarn {

// The HARM page's self-protect threat check, run every step while the HARM mode is 2.
// Stand-ins until the page is built: each notes its call (source/calllog.h).
void as_we_are_in_sp_harm_mode_check_to_see_if_there_are_any_threats();

} // namespace skarn
