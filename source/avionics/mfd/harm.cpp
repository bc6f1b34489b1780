// source/avionics/mfd/harm.cpp
#include "source/avionics/mfd/harm.h"

#include "source/calllog.h"

namespace skarn {

void as_we_are_in_sp_harm_mode_check_to_see_if_there_are_any_threats()
{
    note_call("as_we_are_in_sp_harm_mode_check_to_see_if_there_are_any_threats");
}

} // namespace skarn
