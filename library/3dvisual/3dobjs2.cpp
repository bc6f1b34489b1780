// library/3dvisual/3dobjs2.cpp
#include "library/3dvisual/3dobjs2.h"

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dobjs1_render.h"
#include "library/3dvisual/nightvis.h"
#include "library/3dvisual/objclip.h"
#include "library/3dvisual/poly3d.h"
#include "library/debug/debug.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/material.h"
#include "library/direct3d/texture.h"
#include "library/fx/lights.h"
#include "library/ltrunks/ltrunks.h"

namespace skarn {

static const char* const whole_source = "\\library\\3dvisual\\3dobjs2";
static const char* const clipped_source = "\\library\\3dvisual\\3dobjs4";

static const char* form_source(int32_t form)
{
    return (form & face_form_clipped) ? clipped_source : whole_source;
}

// What a face takes from its object texture.
struct face_texture_use {
    Gtex* slot;             // none without a stash
    uint32_t alpha;         // the opacity, shifted into the colour's alpha byte
    float specular;         // the texture's highlight value, 0 for none
};

// Texture numbers are checked here rather than at load: OBJTEXT.BIN changes with the war zone,
// the shapes do not.
static bool use_face_texture(int32_t t, int32_t form, face_texture_use* out)
{
    const uint8_t* head = get_object_texture(t);
    if (!head) {
        debug_log_fatal_long("Shape %d names texture %d, which OBJTEXT.BIN does not hold.", form_source(form), __LINE__,
                             static_cast<int>(current_shape_number), static_cast<int>(t));
        return false;
    }
    int32_t opacity = object_texture_opacity(head);
    opacity = opacity < 0 ? 0 : opacity > 255 ? 255 : opacity;
    out->slot = get_object_texture_gtex(t);
    out->alpha = static_cast<uint32_t>(opacity) << 24;
    out->specular = object_texture_specular(head);
    return true;
}

static uint32_t specular_channel(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint32_t>(value);
}

uint32_t face_specular_colour(float texture_specular, float strength)
{
    float k = texture_specular * strength;
    return specular_channel(k * trunk_obj_dir->r) << 16 | specular_channel(k * trunk_obj_dir->g) << 8 |
           specular_channel(k * trunk_obj_dir->b);
}

// The vertex of the record's i-th entry, linked onto the polygon with its fog kept and its
// specular colour cleared.
static vertex_record* link_face_vertex(vertex_chain* polygon, vertex_record* vertices, uint8_t index)
{
    vertex_record* v = &vertices[index];
    v->specular &= 0xFF000000u;
    append_vertex(polygon, v);
    return v;
}

static void close_polygon(vertex_chain* polygon)
{
    if (polygon->tail)
        polygon->tail->next = nullptr;
}

// What is left to draw of the polygon: all of it when it lies inside the view (always for the
// whole forms, whose vertices have outcode 0), nothing when it lies outside one plane, else
// the clipped polygon with the attributes of `kind`.
static vertex_record* visible_polygon(vertex_chain* polygon, int32_t kind)
{
    if (!polygon->head)
        return nullptr;
    if (!polygon->any)
        return polygon->head;
    if (polygon->all)
        return nullptr;
    return clip_object_polygon(polygon->any, polygon->head, polygon->tail, vertex_buffer, kind);
}

static void draw_shaded_polygon(vertex_record* polygon, const face_texture_use& texture, bool flat)
{
    if (!polygon)
        return;
    if (texture.slot && texture.slot->material) {
        AddTrianglesToBuffer(texture.slot->material, polygon);
        return;
    }
    if (flat)
        D3DDrawConstantShadedTexturedPoly(polygon, polygon->colour, texture.slot);
    else
        D3DDrawGouraudShadedTexturedPoly(polygon, texture.slot);
}

// Mode 7: textured, unshaded. The diffuse colour is the night-vision dependent one in every
// form, so a face keeps its colour whether or not its object crosses the view's edge.
static void draw_unshaded_face(const uint8_t* face, vertex_record* vertices, int32_t form)
{
    face_texture_use texture;
    if (!use_face_texture(face_texture(face), form, &texture))
        return;
    vertex_chain polygon;
    for (int32_t i = 0; i < face_vertex_total(face); i++) {
        face_vertex fv = get_face_vertex(face, i);
        vertex_record* v = link_face_vertex(&polygon, vertices, fv.index);
        v->fu = fv.u;
        v->fv = fv.v;
        v->colour = unshaded_colour;
    }
    close_polygon(&polygon);
    vertex_record* drawn = visible_polygon(&polygon, clip_kind_textured);
    if (!drawn)
        return;
    if (form == face_form_clipped)
        D3DDrawGouraudShadedTexturedPoly(drawn, texture.slot);
    else
        D3DDrawUnshadedTexturedPoly(drawn, texture.slot);
}

// Modes 15 (one intensity for the face) and 19 (one per vertex).
static void draw_lit_face(const uint8_t* face, vertex_record* vertices, const uint32_t* intensities,
                          const float* speculars, int32_t form, bool flat)
{
    face_texture_use texture;
    if (!use_face_texture(face_texture(face), form, &texture))
        return;
    bool highlights = (form & face_form_specular) && speculars && texture.specular > 0.0f;
    uint8_t face_normal = face_flat_intensity(face);
    vertex_chain polygon;
    for (int32_t i = 0; i < face_vertex_total(face); i++) {
        face_vertex fv = get_face_vertex(face, i);
        uint8_t normal = flat ? face_normal : fv.intensity;
        vertex_record* v = link_face_vertex(&polygon, vertices, fv.index);
        v->fu = fv.u;
        v->fv = fv.v;
        v->colour = (intensities[normal] & 0x00FFFFFFu) | texture.alpha;
        if (highlights)
            v->specular |= face_specular_colour(texture.specular, speculars[normal]);
    }
    close_polygon(&polygon);
    draw_shaded_polygon(visible_polygon(&polygon, clip_kind_shaded_textured), texture, flat);
}

// The modes that draw nothing still read their records as the faces that draw do.
static void read_undrawn_face(const uint8_t* face, vertex_record* vertices, const uint32_t* intensities,
                              int32_t form)
{
    uint8_t mode = face_mode(face);
    bool linked = (mode >= 2 && mode <= 6) || (mode >= 11 && mode <= 14) || mode == 17 || mode == 18;
    if (!linked)
        return;
    vertex_chain polygon;
    for (int32_t i = 0; i < face_vertex_total(face); i++) {
        face_vertex fv = get_face_vertex(face, i);
        vertex_record* v = link_face_vertex(&polygon, vertices, fv.index);
        if (mode == 17 || mode == 18)
            v->colour = intensities[fv.intensity];
    }
    close_polygon(&polygon);
    // A crossing polygon of mode 11 goes to the raw clipper, which yields nothing to draw.
    if (mode == 11 && form == (face_form_clipped | face_form_specular) && polygon.any && !polygon.all)
        clip_raw_3d_polygon(polygon.any, polygon.head, polygon.tail, vertex_buffer);
}

const uint8_t* draw_primary_face(const uint8_t* face, vertex_record* vertices, const uint32_t* intensities,
                                 const float* speculars, int32_t form)
{
    if (!shape_bytes_ok(face, 2))
        return nullptr;
    uint8_t mode = face_mode(face);
    if (mode == render_textured_shadow || mode == render_textured_flat_shadow || mode > render_textured_gouraud) {
        debug_log_fatal_long("Illegal render mode encountered in 3D object data.", form_source(form), __LINE__);
        return nullptr;
    }
    int32_t length = face_record_length(face);
    if (!shape_bytes_ok(face, length))
        return nullptr;
    switch (mode) {
    case render_light:
        for (int32_t i = 0; i < face_vertex_total(face); i++)
            draw_light(face[2], &vertices[get_face_vertex(face, i).index]);
        break;
    case render_textured:
        draw_unshaded_face(face, vertices, form);
        break;
    case render_textured_flat:
        draw_lit_face(face, vertices, intensities, speculars, form, true);
        break;
    case render_textured_gouraud:
        draw_lit_face(face, vertices, intensities, speculars, form, false);
        break;
    default:
        read_undrawn_face(face, vertices, intensities, form);
        break;
    }
    return face + length;
}

const uint8_t* draw_completely_visible_primary_face(const uint8_t* face, vertex_record* vertices,
                                                    const uint32_t* intensities, const float* speculars)
{
    return draw_primary_face(face, vertices, intensities, speculars, face_form_specular);
}

const uint8_t* draw_completely_visible_primary_face_no_specular(const uint8_t* face, vertex_record* vertices,
                                                                const uint32_t* intensities)
{
    return draw_primary_face(face, vertices, intensities, nullptr, 0);
}

} // namespace skarn
