// library/fx/overlay.cpp
#include "library/fx/overlay.h"

namespace skarn {

int32_t night_v_texture = -1;
int32_t red_out_blotch_texture = -1;
int32_t black_out_texture = -1;
int32_t rain_texture_index = -1;
int32_t snow_texture_index = -1;

} // namespace skarn
