// source/warmodel/target_aquire.cpp
#include "source/warmodel/target_aquire.h"

#include "source/calllog.h"

namespace skarn {

void init_atarget_designate_time() { note_call("init_atarget_designate_time"); }

} // namespace skarn
