# The span variants of the 3D device, made from the one list in span_variants.h: for each line
# the build writes a unit of two lines into the build folder and compiles it with the flags of
# the line's instruction set, so that the variants build in parallel. The device calls an AVX2
# or AVX-512 variant only on a processor that has it (see span3d.cpp); a unit built for one
# refuses to build without its flags.
set(SKARN_SPAN_VARIANTS ${CMAKE_SOURCE_DIR}/platform/soft3d/span_variants.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SKARN_SPAN_VARIANTS})
set(SKARN_SPAN_FLAGS_sse2 "")
set(SKARN_SPAN_FLAGS_avx2 -mavx2)
set(SKARN_SPAN_FLAGS_avx512 -mavx512f -mavx512bw -mavx512dq -mavx512vl)
# In the sanitized build the variants are optimised and keep only the address checks: built
# like the rest they made two thirds of the test program (over 400 MB of the undefined-behaviour
# checker's records), which every test process paid for at start and exit, and every test that
# draws a frame ran its pixel loops unoptimised. The spans are template code over a few
# routines; the device's own units around them keep every check.
set(SKARN_SPAN_FLAGS_build "")
if(SKARN_SANITIZE)
    set(SKARN_SPAN_FLAGS_build -O2 -fno-sanitize=undefined)
endif()
set(SKARN_SPAN_HEADER_sse2 platform/soft3d/lanes3d.h)
set(SKARN_SPAN_HEADER_avx2 platform/soft3d/lanes3d.h)
set(SKARN_SPAN_HEADER_avx512 platform/soft3d/lanes3d_avx512.h)

file(STRINGS ${SKARN_SPAN_VARIANTS} SKARN_SPAN_LINES REGEX "^ *variant\\(")
# The lines' closing backslashes would escape the list's separators.
string(REPLACE "\\" "" SKARN_SPAN_LINES "${SKARN_SPAN_LINES}")
foreach(line IN LISTS SKARN_SPAN_LINES)
    if(NOT line MATCHES "variant\\(([a-z0-9]+), ([a-z_]+), ([a-z]+), ([a-z]+), ([a-z]+)\\)")
        message(FATAL_ERROR "span_variants.h: a line the build cannot read: ${line}")
    endif()
    set(isa ${CMAKE_MATCH_1})
    set(variant "${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${CMAKE_MATCH_4}, ${CMAKE_MATCH_5}")
    if(NOT DEFINED SKARN_SPAN_HEADER_${isa})
        message(FATAL_ERROR "span_variants.h: no flags for the instruction set ${isa}")
    endif()
    set(unit ${CMAKE_BINARY_DIR}/span_variants/${CMAKE_MATCH_2}_${CMAKE_MATCH_3}_${CMAKE_MATCH_4}_${CMAKE_MATCH_5}.cpp)
    # Written only when it changes, so that a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${unit} @ONLY CONTENT
"// Written by the build from platform/soft3d/span_variants.h: one variant of the span routines.
#include \"${SKARN_SPAN_HEADER_${isa}}\"
define_span_variant(${variant})
")
    target_sources(skarn_core PRIVATE ${unit})
    set(options ${SKARN_SPAN_FLAGS_${isa}} ${SKARN_SPAN_FLAGS_build})
    if(options)
        set_source_files_properties(${unit} PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
endforeach()
