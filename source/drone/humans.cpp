// source/drone/humans.cpp
#include "source/drone/humans.h"

#include "source/calllog.h"

namespace skarn {

void init_human_shared_data() { note_call("init_human_shared_data"); }

} // namespace skarn
