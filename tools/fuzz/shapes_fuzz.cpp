// tools/fuzz/shapes_fuzz.cpp
// The shape library and the object textures of any content: each loads whole, its lists inside
// the file, or is refused and leaves nothing half loaded. The first byte picks the file, the
// rest is its content: 0 3DOBJS.BIN, 1 OBJTEXT.BIN (with an empty texdata.lst), 2 texdata.lst
// (with a small OBJTEXT.BIN of the fuzzer's own). The instance tree of every shape with
// sub-objects is built from a library that loaded.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/maths/matrix.h"
#include "tools/fuzz/data_folder.h"

using namespace skarn;

// Eight textures of 2 x 2 pixels, slots 0 to 7, for the texdata.lst inputs.
static std::vector<uint8_t> small_texture_file()
{
    constexpr int32_t slots = 8, side = 2, record = texture_head_size + side * side * 3;
    std::vector<uint8_t> file(4 + 4 * slots + slots * record, 0);
    write_le32(file.data(), slots);
    for (int32_t t = 0; t < slots; t++) {
        int32_t at = 4 + 4 * slots + t * record;
        write_le32(file.data() + 4 + 4 * t, at);
        write_le32(file.data() + at + 4 * texture_head_size_word, side);
        std::memset(file.data() + at + texture_head_size, t * 30, side * side * 3);
    }
    return file;
}

// Reads every list the loader vouched for, so that the sanitizer sees any byte outside.
static uint32_t touch_shapes()
{
    uint32_t sum = 0;
    for (int32_t shape = 0; shape < num_3d_objects; shape++) {
        const object_3d_header* h = find_3d_object_header(shape);
        if (!h)
            continue;
        for (int32_t i = 0; i < sub_object_count(h); i++)
            sum += static_cast<uint32_t>(get_sub_object_entry(h, i).shape);
        if (const uint8_t* v = header_list(h, header_vertices))
            for (int32_t i = 0; i < vertex_count(v); i++)
                sum += static_cast<uint32_t>(read_true_point(vertex_at(v, i)).z);
        if (const uint8_t* n = header_list(h, header_normals))
            for (int32_t i = 0; i < normal_count(n); i++)
                sum += static_cast<uint32_t>(normal_component(normal_at(n, i), 2));
        if (const uint8_t* p = header_list(h, header_visibility))
            sum += visibility_point_at(p, visibility_points - 1)[object_point_size - 1];
        for (int32_t word : {header_faces, header_outline, header_grid_intensities})
            if (const uint8_t* list = header_list(h, word))
                sum += list[0];
    }
    return sum;
}

static uint32_t touch_textures()
{
    uint32_t sum = 0;
    for (int32_t t = 0; t < num_3d_object_textures; t++)
        if (const uint8_t* head = get_object_texture(t)) {
            int32_t side = object_texture_size(head);
            if (side < 1)
                std::abort();
            sum += object_texture_pixels(head)[side * side * 3 - 1];
            (void)get_object_texture_gtex(t);
        }
    return sum;
}

// Whether every sub-object the tree names is a shape of the library (construct_3d_object
// reports one that is not, fatally). The loader has refused trees deeper than the object stack.
static bool tree_names_only_shapes(int32_t shape, int32_t depth)
{
    const object_3d_header* h = find_3d_object_header(shape);
    if (!h || depth > object_tree_levels)
        return false;
    for (int32_t i = 0; i < sub_object_count(h); i++) {
        int32_t sub = get_sub_object_entry(h, i).shape;
        if (sub && !tree_names_only_shapes(sub, depth + 1))
            return false;
    }
    return true;
}

// Builds, places and frees the instance tree of every shape with sub-objects: the trees the
// loader kept are finite and small enough to build.
static uint32_t build_trees()
{
    static const std::vector<int32_t> no_variable_shapes(max_tree_instances, 0);
    uint32_t built = 0;
    for (int32_t shape = 0; shape < num_3d_objects; shape++) {
        const object_3d_header* h = find_3d_object_header(shape);
        if (!h || !sub_object_count(h) || !tree_names_only_shapes(shape, 0))
            continue;
        viewpoint world{};
        mat_identity_3x3(world.matrix);
        object_3d_instance* instance = construct_3d_object(shape, nullptr, &world, no_variable_shapes.data());
        maintain_3d_object(instance);
        destruct_3d_object(instance);
        built++;
    }
    return built;
}

// What the reads add up to, kept so that they are not left out.
static volatile uint32_t sink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static visual_initialisation_record record{};
    static bool ready = [] {
        const std::string& root = fuzz_data_folder();
        std::filesystem::create_directory(root + "3DDATA");
        std::filesystem::create_directory(root + "ZONE.WZ");
        std::strcpy(record.data_directory, "3DDATA\\");
        std::strcpy(record.war_zone_directory, "ZONE.WZ\\");
        visual_initialisation = &record;
        fuzz_set_up_display();
        return true;
    }();
    (void)ready;
    if (!size)
        return 0;
    const std::string& root = fuzz_data_folder();
    switch (data[0] % 3) {
    case 0:
        fuzz_write_file(root + "3DDATA/3DOBJS.BIN", data + 1, size - 1);
        initialise_3d_objects();
        sink = touch_shapes() + build_trees();
        // A refused library is not kept; a loaded one is dropped for the next input.
        if (!object_3d_data && (object_3d_headers || num_3d_objects))
            std::abort();
        release_3d_objects();
        break;
    case 1:
        fuzz_write_file(root + "ZONE.WZ/OBJTEXT.BIN", data + 1, size - 1);
        fuzz_write_file(root + "ZONE.WZ/texdata.lst", nullptr, 0);
        load_object_textures();
        sink = touch_textures();
        break;
    default: {
        static const std::vector<uint8_t> textures = small_texture_file();
        fuzz_write_file(root + "ZONE.WZ/OBJTEXT.BIN", textures.data(), textures.size());
        fuzz_write_file(root + "ZONE.WZ/texdata.lst", data + 1, size - 1);
        load_object_textures();
        sink = touch_textures();
        break;
    }
    }
    return 0;
}
