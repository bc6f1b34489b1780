// platform/soft3d/span_variants.h
#pragma once

// The span routines built from the lane pipeline, one variant a line: the instruction set its
// unit is built for, the lane way (see span3d.h), the texture way (untextured, affine, or
// projective, the divide by rhw per pixel), the wrap (clamped, or wrapped for the states of
// wrapped_bilinear) and the blend (blend_off, blend_alpha, blend_any). This list is the only place
// the variants are named: the build reads it (span_variants.cmake beside it) and compiles one
// small unit a line, with that instruction set's flags, so that the variants build in parallel
// and none takes long with the sanitizers; span3d.h declares the span_part of each line.
#define span_variant_list(variant)                                        \
    variant(sse2, four_pixel, untextured, clamped, off)                   \
    variant(sse2, four_pixel, untextured, clamped, alpha)                 \
    variant(sse2, four_pixel, untextured, clamped, any)                   \
    variant(sse2, four_pixel, affine, clamped, off)                       \
    variant(sse2, four_pixel, affine, clamped, alpha)                     \
    variant(sse2, four_pixel, affine, clamped, any)                       \
    variant(sse2, four_pixel, projective, clamped, off)                   \
    variant(sse2, four_pixel, projective, clamped, alpha)                 \
    variant(sse2, four_pixel, projective, clamped, any)                   \
    variant(avx2, eight_pixel, untextured, clamped, off)                  \
    variant(avx2, eight_pixel, untextured, clamped, alpha)                \
    variant(avx2, eight_pixel, untextured, clamped, any)                  \
    variant(avx2, eight_pixel, affine, clamped, off)                      \
    variant(avx2, eight_pixel, affine, clamped, alpha)                    \
    variant(avx2, eight_pixel, affine, clamped, any)                      \
    variant(avx2, eight_pixel, projective, clamped, off)                  \
    variant(avx2, eight_pixel, projective, clamped, alpha)                \
    variant(avx2, eight_pixel, projective, clamped, any)                  \
    variant(avx2, eight_pixel, affine, wrapped, off)                      \
    variant(avx2, eight_pixel, affine, wrapped, alpha)                    \
    variant(avx2, eight_pixel, affine, wrapped, any)                      \
    variant(avx2, eight_pixel, projective, wrapped, off)                  \
    variant(avx2, eight_pixel, projective, wrapped, alpha)                \
    variant(avx2, eight_pixel, projective, wrapped, any)                  \
    variant(avx2, eight_and_four_pixel, untextured, clamped, off)         \
    variant(avx2, eight_and_four_pixel, untextured, clamped, alpha)       \
    variant(avx2, eight_and_four_pixel, untextured, clamped, any)         \
    variant(avx2, eight_and_four_pixel, affine, clamped, off)             \
    variant(avx2, eight_and_four_pixel, affine, clamped, alpha)           \
    variant(avx2, eight_and_four_pixel, affine, clamped, any)             \
    variant(avx2, eight_and_four_pixel, projective, clamped, off)         \
    variant(avx2, eight_and_four_pixel, projective, clamped, alpha)       \
    variant(avx2, eight_and_four_pixel, projective, clamped, any)         \
    variant(avx2, eight_and_four_pixel, affine, wrapped, off)             \
    variant(avx2, eight_and_four_pixel, affine, wrapped, alpha)           \
    variant(avx2, eight_and_four_pixel, affine, wrapped, any)             \
    variant(avx2, eight_and_four_pixel, projective, wrapped, off)         \
    variant(avx2, eight_and_four_pixel, projective, wrapped, alpha)       \
    variant(avx2, eight_and_four_pixel, projective, wrapped, any)         \
    variant(avx512, masked_eight_pixel, untextured, clamped, off)         \
    variant(avx512, masked_eight_pixel, untextured, clamped, alpha)       \
    variant(avx512, masked_eight_pixel, untextured, clamped, any)         \
    variant(avx512, masked_eight_pixel, affine, clamped, off)             \
    variant(avx512, masked_eight_pixel, affine, clamped, alpha)           \
    variant(avx512, masked_eight_pixel, affine, clamped, any)             \
    variant(avx512, masked_eight_pixel, projective, clamped, off)         \
    variant(avx512, masked_eight_pixel, projective, clamped, alpha)       \
    variant(avx512, masked_eight_pixel, projective, clamped, any)         \
    variant(avx512, masked_eight_pixel, affine, wrapped, off)             \
    variant(avx512, masked_eight_pixel, affine, wrapped, alpha)           \
    variant(avx512, masked_eight_pixel, affine, wrapped, any)             \
    variant(avx512, masked_eight_pixel, projective, wrapped, off)         \
    variant(avx512, masked_eight_pixel, projective, wrapped, alpha)       \
    variant(avx512, masked_eight_pixel, projective, wrapped, any)         \
    variant(avx512, sixteen_pixel, untextured, clamped, off)              \
    variant(avx512, sixteen_pixel, untextured, clamped, alpha)            \
    variant(avx512, sixteen_pixel, untextured, clamped, any)              \
    variant(avx512, sixteen_pixel, affine, clamped, off)                  \
    variant(avx512, sixteen_pixel, affine, clamped, alpha)                \
    variant(avx512, sixteen_pixel, affine, clamped, any)                  \
    variant(avx512, sixteen_pixel, projective, clamped, off)              \
    variant(avx512, sixteen_pixel, projective, clamped, alpha)            \
    variant(avx512, sixteen_pixel, projective, clamped, any)              \
    variant(avx512, sixteen_pixel, affine, wrapped, off)                  \
    variant(avx512, sixteen_pixel, affine, wrapped, alpha)                \
    variant(avx512, sixteen_pixel, affine, wrapped, any)                  \
    variant(avx512, sixteen_pixel, projective, wrapped, off)              \
    variant(avx512, sixteen_pixel, projective, wrapped, alpha)            \
    variant(avx512, sixteen_pixel, projective, wrapped, any)

// The span_part of a variant: way_texture[_wrapped]_blend_<blend>_spans, as in
// eight_pixel_affine_wrapped_blend_alpha_spans.
#define span_part_name(way, texture, wrap, blend) \
    span_part_name_joined(way##_##texture, span_wrap_suffix_##wrap, _blend_##blend##_spans)
// This middle step exists for the order in which the preprocessor works. An argument is
// macro-expanded before it is put in only where the body does not use it beside ##, and here wrap
// stands alone, so span_wrap_suffix_wrapped becomes _wrapped before the next macro pastes it. For
// span_part_name(eight_pixel, affine, wrapped, alpha) the arguments arrive as eight_pixel_affine,
// span_wrap_suffix_wrapped and _blend_alpha_spans, and leave with the middle one as _wrapped.
// Pasting straight from here would give
// eight_pixel_affinespan_wrap_suffix_wrapped_blend_alpha_spans, a name that no longer matches the
// pattern, so keep the two macros apart.
#define span_part_name_joined(head, wrap, tail) span_part_name_pasted(head, wrap, tail)
// The operands are pasted exactly as they come, with no separator added, so each underscore has to
// be in the pieces: head ends without one, while the wrap suffix and the tail start with theirs.
// An empty wrap is allowed; ## then joins head to tail directly, and four_pixel, untextured,
// clamped, off gives four_pixel_untextured_blend_off_spans. The instruction set takes no part in
// the name. The list keeps names distinct because each lane way stands under one instruction set,
// so repeating a way under a second set, with the same texture, wrap and blend, would give two
// routines one name.
#define span_part_name_pasted(head, wrap, tail) head##wrap##tail
#define span_wrap_suffix_clamped
// The macro name is built by pasting the wrap word of a list line onto span_wrap_suffix_, so each
// wrap word used in the list needs a definition here. A new word without one would not expand, and
// span_wrap_suffix_ with the word would end up inside the routine's name. The value carries its
// own leading underscore, while clamped is defined as nothing, which leaves clamped routines with
// no wrap word: eight_pixel_affine_blend_off_spans beside
// eight_pixel_affine_wrapped_blend_off_spans. These definitions may follow the macros that use
// them, because expansion happens where span_part_name is used, not where it is defined.
#define span_wrap_suffix_wrapped _wrapped
