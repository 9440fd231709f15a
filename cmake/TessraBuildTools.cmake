# How the tree is compiled and linked, without changing what is built:
#
#   TESSRA_DEBUG_INFO  full (-g, the default), lines (-g1: file and line numbers for the
#                      sanitizers' stack traces) or none (-g0: the quickest build)
#
# Each applies to every target of the tree, so the precompiled header and the objects that
# use it are always compiled with the same options.
set(TESSRA_DEBUG_INFO full CACHE STRING "Debug information: full, lines or none")
set_property(CACHE TESSRA_DEBUG_INFO PROPERTY STRINGS full lines none)
if(TESSRA_DEBUG_INFO STREQUAL "none")
    add_compile_options(-g0)
elseif(TESSRA_DEBUG_INFO STREQUAL "lines")
    add_compile_options(-g1)
elseif(NOT TESSRA_DEBUG_INFO STREQUAL "full")
    message(FATAL_ERROR "TESSRA_DEBUG_INFO must be full, lines or none, not ${TESSRA_DEBUG_INFO}")
endif()
