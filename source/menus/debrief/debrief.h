// source/menus/debrief/debrief.h
#pragma once

namespace skarn {

// The debriefing comes with the flights; the menus' set-up calls it already.
void initialise_debrief();

} // namespace skarn
