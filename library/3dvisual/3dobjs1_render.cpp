// library/3dvisual/3dobjs1_render.cpp
#include "library/3dvisual/3dobjs1_render.h"

#include "library/3dvisual/3dcore.h"
#include "library/debug/debug.h"

namespace skarn {

static const char* const source = "\\library\\3dvisual\\3dobjs1";

int32_t xeo_object, yeo_object, zeo_object;
float fxeo, fyeo, fzeo;
int32_t face_cyclic;
float light_range;
const uint8_t* shape_data_end;
int32_t current_shape_number;

int32_t processed_objects, drawn_objects, num_true_3d_objects, num_grid_objects, num_fx_objects;
int32_t num_object_vertices_transformed;

void check_shape_bytes(const uint8_t* p, int64_t count)
{
    if (p && shape_data_end && count >= 0 && count <= shape_data_end - p)
        return;
    debug_log_fatal_long("Face list of shape %d runs past the end of the shape library.", source, 0,
                         static_cast<int>(current_shape_number));
}

int32_t object_stack_item;

void push_3d_object() {}

void pop_3d_object() {}

void draw_3d_object(object_3d_instance*) {}

void approximate_sub_objects(object_3d_instance*) {}

void reset_visual_stats()
{
    processed_objects = drawn_objects = num_true_3d_objects = num_grid_objects = num_fx_objects = 0;
    num_object_vertices_transformed = 0;
}

void get_visual_stats(int32_t* processed, int32_t* drawn, int32_t* true_objects, int32_t* grid_objects,
                      int32_t* fx_objects, int32_t* vertices)
{
    *processed = processed_objects;
    *drawn = drawn_objects;
    *true_objects = num_true_3d_objects;
    *grid_objects = num_grid_objects;
    *fx_objects = num_fx_objects;
    *vertices = num_object_vertices_transformed;
}

} // namespace skarn
