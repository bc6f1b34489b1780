// library/direct3d/d3dinit.cpp
#include "library/direct3d/d3dinit.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "library/debug/debug.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "platform/display.h"

namespace skarn {

// Brings up the 3D device on the display's back buffer and frees its tables again.
// InitD3DIntegration runs the whole sequence: it forgets the cached states, builds a new
// D3Ddevices table, has the enumeration fill it through D3DDeviceCallBack, creates the device from
// the best usable slot, and then sets the viewport and the initial states. The steps depend on
// that order, since the choice reads the capabilities the callback stored and the states need a
// device to go to. The texture stash hangs on the display device and is made only when that device
// first becomes 3D.
static const char d3d_source[] = "\\library\\direct3d\\d3dinit";

DevGuids* D3Ddevices;
d3d_viewport viewport_data;
float d3d_transforms[3][4][4];

// ---- The device table ---------------------------------------------------------------------------

DevGuids* MakeDevGuids(int32_t capacity)
{
    // A capacity out of range becomes the full ten. It may not be larger, because guids and caps
    // are fixed arrays of that size inside the table.
    if (capacity < 1 || capacity > device_slot_count)
        capacity = device_slot_count;
    // The braces zero the table, so a list that could not be allocated is a null pointer and
    // FreeDevGuids can take a half-built table.
    DevGuids* t = new (std::nothrow) DevGuids{};
    if (t) {
        t->capacity = capacity;
        t->names = new (std::nothrow) char[capacity][device_name_length]();
        t->descriptions = new (std::nothrow) char[capacity][device_name_length]();
        t->hardware = new (std::nothrow) platform::device_description[capacity]();
        t->software = new (std::nothrow) platform::device_description[capacity]();
    }
    if (!t || !t->names || !t->descriptions || !t->hardware || !t->software) {
        FreeDevGuids(t);
        debug_log_fatal_long("Cannot make space for DevGuids", d3d_source, __LINE__);
        return nullptr;
    }
    return t;
}

void FreeDevGuids(DevGuids* table)
{
    // Null is accepted, which the first start-up relies on: D3Ddevices is still null when
    // InitD3DIntegration frees it.
    if (!table)
        return;
    delete[] table->names;
    delete[] table->descriptions;
    delete[] table->hardware;
    delete[] table->software;
    delete table;
}

DevCaps* MakeDevCaps() { return new (std::nothrow) DevCaps{}; }
void FreeDevCaps(DevCaps* caps) { delete caps; }

// ---- Enumeration and capabilities -----------------------------------------------------------------

static int32_t slot_of(const platform::device_guid& guid)
{
    // The slot depends on the kind of device alone, not on the order of the reports, so a second
    // device of the same kind replaces the first.
    if (guid == platform::hal_device_guid)
        return hal_slot;
    if (guid == platform::mmx_device_guid)
        return mmx_slot;
    if (guid == platform::ramp_device_guid)
        return ramp_slot;
    if (guid == platform::rgb_device_guid)
        return rgb_slot;
    return other_slot;
}

int D3DDeviceCallBack(const platform::device_guid* guid, const char* description, const char* name,
                      const platform::device_description* hardware, const platform::device_description* software,
                      void* context)
{
    // The context is the table that AquireCapsInformation hands to the enumeration. The result is
    // 1 even for a report skipped here for a missing argument.
    auto* table = static_cast<DevGuids*>(context);
    if (!table || !guid || !hardware || !software)
        return 1;
    int32_t slot = slot_of(*guid);
    // Longer names are cut to 255 characters and stay terminated; a null name is stored as an
    // empty string.
    std::snprintf(table->names[slot], device_name_length, "%s", name ? name : "");
    std::snprintf(table->descriptions[slot], device_name_length, "%s", description ? description : "");
    table->hardware[slot] = *hardware;
    table->software[slot] = *software;
    // The HAL device is judged by its hardware description and all the others by their software
    // one.
    ConvertCapsInformation(table, slot == hal_slot ? hardware : software, slot);
    table->guids[slot] = *guid;
    table->count++;
    return 1;
}

void ConvertCapsInformation(DevGuids* table, const platform::device_description* description, int32_t slot)
{
    DevCaps& c = table->caps[slot];
    // Cleared first, so a description without triangle caps leaves cull_none, texture and
    // flat_alpha at 0 and UseableD3DDevice turns the slot down. Its alpha_mode is then also 0,
    // which means blending only when flat_alpha is 1.
    c = DevCaps{};
    const platform::device_description& d = *description;
    const platform::primitive_caps& t = d.triangle_caps;
    // The depth bits count only when the flags say the field is filled in. A device that offers
    // nothing but 16-bit depth gets 0.
    c.zbuffer = (d.flags & platform::description_z_buffer_bit_depth)
                        && (d.z_buffer_bit_depth & (platform::bit_depth_24 | platform::bit_depth_32))
                    ? 1 : 0;
    c.multi_texture = d.max_simultaneous_textures > 1 ? 1 : 0;
    c.separate_texture_memory = (d.device_caps & platform::device_caps_separate_texture_memories) ? 1 : 0;
    if (!(d.flags & platform::description_triangle_caps))
        return;
    c.triangle_caps = 1;
    c.cull_none = (t.misc_caps & platform::misc_caps_cull_none) ? 1 : 0;
    uint32_t fog_raster = platform::raster_caps_fog_table | platform::raster_caps_fog_vertex;
    // Comparing with the whole mask demands both kinds of fog; a device with only table fog or
    // only vertex fog gets 0.
    c.fog = (t.shade_caps & platform::shade_caps_fog_gouraud) && (t.raster_caps & fog_raster) == fog_raster ? 1 : 0;
    c.texture = t.texture_caps != 0 ? 1 : 0;
    bool blend = (t.shade_caps & platform::shade_caps_alpha_flat_blend) != 0;
    bool stipple = (t.shade_caps & platform::shade_caps_alpha_flat_stippled) != 0;
    c.flat_alpha = blend || stipple ? 1 : 0;
    c.modulate = (t.texture_blend_caps & platform::texture_blend_caps_modulate)
                         && (d.flags & platform::description_colour_model)
                         && d.colour_model == platform::colour_model_rgb
                     ? 1 : 0;
    // Blending wins when a device can do both: blend and stipple together give 0, stipple alone 1,
    // neither 2.
    c.alpha_mode = blend ? 0 : stipple ? 1 : 2;
}

int UseableD3DDevice(const DevGuids* table, int32_t slot)
{
    const DevCaps& c = table->caps[slot];
    // These three are the only requirements. A slot that no device filled has all its caps at 0
    // and so fails too, while a missing z-buffer or missing fog does not rule a device out.
    return c.cull_none && c.texture && c.flat_alpha ? 1 : 0;
}

int32_t SelectD3DDevice(const DevGuids* table)
{
    // With hardware not wanted the RGB device is tried first. If it is not usable the search below
    // still runs, and that one may end at the HAL device.
    if (!DDUseHardware() && UseableD3DDevice(table, rgb_slot))
        return rgb_slot;
    // The list is in order of preference. The slot for other devices is not in it, so a device of
    // an unknown kind is never selected.
    for (int32_t slot : {hal_slot, mmx_slot, rgb_slot, ramp_slot})
        if (UseableD3DDevice(table, slot))
            return slot;
    debug_log_fatal_long("Unknown Visual Configuration......", d3d_source, __LINE__);
    // CreateD3DDevice takes a negative slot as no device and leaves everything as it was.
    return -1;
}

// ---- The device on the back buffer ----------------------------------------------------------------

// The display's back buffer and, when it has one, its z-buffer; false without surfaces.
static bool display_targets(platform::colour_target& colour, platform::depth_target& depth, bool& with_depth)
{
    platform::surface_memory back = platform::display_surface_memory(platform::surface_id::back);
    if (!back.memory)
        return false;
    colour = {static_cast<uint16_t*>(back.memory), back.pitch, back.width, back.height};
    platform::surface_memory z = platform::display_surface_memory(platform::surface_id::z);
    // A display without a z-buffer is no failure: the device is then given no depth target at all.
    with_depth = z.memory != nullptr;
    depth = {static_cast<float*>(z.memory), z.pitch, z.width, z.height};
    return true;
}

void CreateD3DDevice(int32_t, DevGuids* table)
{
    int32_t slot = SelectD3DDevice(table);
    if (slot < 0)
        return;
    platform::colour_target colour{};
    platform::depth_target depth{};
    bool with_depth = false;
    // Starts as an error, so that a display without a back buffer is reported in the same way as a
    // refused creation.
    int32_t result = platform::device_error_invalid_params;
    if (display_targets(colour, depth, with_depth))
        result = platform::create_device(table->guids[slot], colour, with_depth ? &depth : nullptr);
    if (result != platform::device_ok) {
        debug_log_fatal_long("D3D Error %s ", d3d_source, __LINE__, "Create Device");
        return;
    }
    if (int32_t* place = DDGetD3DPointer())
        *place = 1;
    // Reached only after a successful creation, so selected names the slot of a device that was
    // really made.
    table->selected = slot;
    // The stash belongs to the display device and outlives every later start-up of it.
    if (!DDIs3D()) {
        FindTextureFormat();
        if (TextureStash** place = DDGetTexturesPointer()) {
            // Whatever stash the pointer still holds is destroyed before the new one takes its
            // place, or it would leak.
            DestroyTextureStash(*place);
            *place = CreateTextureStash(texture_stash_size);
        }
    }
}

void retarget_3d_device()
{
    if (!platform::device_exists())
        return;
    platform::colour_target colour{};
    platform::depth_target depth{};
    bool with_depth = false;
    // Without a back buffer the device keeps the target it had.
    if (display_targets(colour, depth, with_depth))
        platform::set_render_target(colour, with_depth ? &depth : nullptr);
}

void InitialiseD3DViewport(double x, double y, double width, double height)
{
    if (int32_t* place = DDGetViewportPointer())
        *place = 1;
    d3d_viewport& v = viewport_data;
    v = d3d_viewport{};
    // The structure's size in bytes: eleven fields of four bytes each.
    v.size = 44;
    v.x = static_cast<uint32_t>(x);
    v.y = static_cast<uint32_t>(y);
    v.width = static_cast<uint32_t>(width);
    v.height = static_cast<uint32_t>(height);
    v.clip_x = -1.0f;
    // Clip space is as high as the display's shape makes it. At 640 x 480 clip_y is 0.75 and
    // clip_height 1.5, so it runs from 0.75 down to -0.75 while x runs from -1 to 1.
    v.clip_y = static_cast<float>(height / width);
    v.clip_width = 2.0f;
    v.clip_height = static_cast<float>(2.0 * height / width);
    v.min_z = 0.0f;
    v.max_z = 1.0f;
    std::memset(d3d_transforms, 0, sizeof d3d_transforms);
    for (auto& m : d3d_transforms)
        for (int i = 0; i < 4; i++)
            m[i][i] = 1.0f;
    // The device is given the pixel rectangle only; the clip and depth ranges and the transforms
    // above just stay in their globals.
    platform::viewport_rect r = {static_cast<int32_t>(v.x), static_cast<int32_t>(v.y),
                                 static_cast<int32_t>(v.width), static_cast<int32_t>(v.height)};
    if (platform::set_viewport(r) != platform::device_ok)
        debug_log_fatal_long("D3D Error %s ", d3d_source, __LINE__, "D3D SetViewport2");
}

void AquireCapsInformation()
{
    // Must come before CreateD3DDevice, which selects from the slots the callback fills during
    // this call.
    if (platform::enumerate_devices(D3DDeviceCallBack, D3Ddevices) != platform::device_ok)
        debug_log_fatal_long("D3D Error %s ", d3d_source, __LINE__, "EnumDevices");
    CreateD3DDevice(DDGet3DInterface(), D3Ddevices);
    InitialiseD3DViewport(0.0, 0.0, DDGet_Width(), DDGet_Height());
}

// ---- Initial states -------------------------------------------------------------------------------

struct initial_state {
    uint32_t state;
    uint32_t value;
    // Names the state in the fatal message when the device refuses it.
    const char* detail;
};

// The greater-or-equal depth test makes larger depths the nearer ones, and with z writing off a
// draw does not change the stored depths. The alpha test against 0 drops fully transparent pixels
// before blending.
static const initial_state initial_states[] = {
    {platform::render_state_shade_mode, platform::shade_gouraud, "Shade mode"},
    {platform::render_state_z_enable, 1, "Z enable"},
    {platform::render_state_z_write_enable, 0, "Z write enable"},
    {platform::render_state_z_func, platform::compare_greater_equal, "Z function"},
    {platform::render_state_cull_mode, platform::cull_counter_clockwise, "Cull mode"},
    {platform::render_state_dither_enable, 1, "Dither enable"},
    {platform::render_state_texture_perspective, 1, "Texture perspective"},
    {platform::render_state_texture_map_blend, platform::texture_blend_modulate_alpha, "Texture map blend"},
    {platform::render_state_specular_enable, 0, "Specular enable"},
    {platform::render_state_fog_enable, 1, "Fog enable"},
    {platform::render_state_alpha_blend_enable, 1, "Alpha blend enable"},
    {platform::render_state_source_blend, platform::blend_source_alpha, "Source blend"},
    {platform::render_state_dest_blend, platform::blend_inverse_source_alpha, "Destination blend"},
    {platform::render_state_colour_key_enable, 0, "Colour key enable"},
    {platform::render_state_fill_mode, platform::fill_solid, "Fill mode"},
    {platform::render_state_subpixel, 1, "Subpixel"},
    {platform::render_state_last_pixel, 1, "Last pixel"},
    {platform::render_state_alpha_test_enable, 1, "Alpha test enable"},
    {platform::render_state_alpha_func, platform::compare_greater, "Alpha function"},
    {platform::render_state_alpha_ref, 0, "Alpha reference"},
};

struct initial_stage_state {
    uint32_t stage;
    uint32_t state;
    uint32_t value;
    const char* detail;
};

// Stage 1 is switched off, so the texture on stage 0 alone colours a polygon.
static const initial_stage_state initial_stage_states[] = {
    {0, platform::stage_state_mag_filter, platform::filter_linear, "Magnification filter"},
    {0, platform::stage_state_min_filter, platform::filter_linear, "Minification filter"},
    {1, platform::stage_state_colour_op, platform::colour_op_disable, "Stage 1 colour operation"},
};

int32_t EvictManagedTextures() { return 0; }

// The sets go straight to the device: the cache still says unknown for every state afterwards.
void D3DMagicTriangleVerify()
{
    if (EvictManagedTextures() != 0)
        debug_log_fatal_long("D3D Error %s ", d3d_source, __LINE__, "Evict managed textures");
    // Goes on after a refused state, so each refusal is reported under its own name.
    for (const initial_state& s : initial_states)
        if (platform::set_render_state(s.state, s.value) != platform::device_ok)
            debug_log_fatal_long("D3D Error %s ", d3d_source, __LINE__, s.detail);
    for (const initial_stage_state& s : initial_stage_states)
        if (platform::set_texture_stage_state(s.stage, s.state, s.value) != platform::device_ok)
            debug_log_fatal_long("D3D Error %s ", d3d_source, __LINE__, s.detail);
}

// ---- Start-up and shut-down -----------------------------------------------------------------------

void InitD3DIntegration()
{
    // A value cached for an earlier device says nothing about the new one; left in place, it could
    // pass for a state the new device already has.
    for (uint32_t& s : current_state)
        s = render_state_unknown;
    // The device starts with no texture set: a stale one would let the next draw skip its set.
    lasttexture = 0;
    FreeDevGuids(D3Ddevices);
    D3Ddevices = MakeDevGuids(device_slot_count);
    AquireCapsInformation();
    // Comes last because the states are set on the device that AquireCapsInformation creates.
    D3DMagicTriangleVerify();
}

void DestroyD3DDevice()
{
    // Frees the stash and the device table and clears both pointers, so that the next
    // InitD3DIntegration does not free the table a second time. No call here releases the
    // platform's device itself.
    if (TextureStash** place = DDGetTexturesPointer()) {
        DestroyTextureStash(*place);
        *place = nullptr;
    }
    FreeDevGuids(D3Ddevices);
    D3Ddevices = nullptr;
}

} // namespace skarn
