# How the tree is compiled and linked, without changing what is built:
#
#   TESSRA_DEBUG_INFO  full (-g, the default), lines (-g1: file and line numbers for the
#                      sanitizers' stack traces) or none (-g0: the quickest build)
#   TESSRA_LINKER      auto (the default: mold, else lld, else the compiler's own), mold,
#                      lld, gold or default
#   TESSRA_CCACHE      ON: compile through ccache; checkouts in different folders share the
#                      cache, and the precompiled header is cached too
#
# Each applies to every target of the tree, so the precompiled header and the objects that
# use it are always compiled with the same options.
include(CheckLinkerFlag)

set(TESSRA_DEBUG_INFO full CACHE STRING "Debug information: full, lines or none")
set_property(CACHE TESSRA_DEBUG_INFO PROPERTY STRINGS full lines none)
if(TESSRA_DEBUG_INFO STREQUAL "none")
    add_compile_options(-g0)
elseif(TESSRA_DEBUG_INFO STREQUAL "lines")
    add_compile_options(-g1)
elseif(NOT TESSRA_DEBUG_INFO STREQUAL "full")
    message(FATAL_ERROR "TESSRA_DEBUG_INFO must be full, lines or none, not ${TESSRA_DEBUG_INFO}")
endif()

set(TESSRA_LINKER auto CACHE STRING "Linker: auto, mold, lld, gold or default")
set_property(CACHE TESSRA_LINKER PROPERTY STRINGS auto mold lld gold default)
if(TESSRA_LINKER STREQUAL "auto")
    set(tessra_linkers mold lld)
elseif(TESSRA_LINKER STREQUAL "default")
    set(tessra_linkers "")
else()
    set(tessra_linkers ${TESSRA_LINKER})
endif()
set(tessra_linker_used "")
foreach(l IN LISTS tessra_linkers)
    check_linker_flag(CXX "-fuse-ld=${l}" TESSRA_HAS_LD_${l})
    if(TESSRA_HAS_LD_${l})
        add_link_options(-fuse-ld=${l})
        set(tessra_linker_used ${l})
        break()
    endif()
endforeach()
if(NOT tessra_linker_used AND NOT TESSRA_LINKER MATCHES "^(auto|default)$")
    message(FATAL_ERROR "TESSRA_LINKER=${TESSRA_LINKER}: the compiler cannot link with it")
endif()
if(tessra_linker_used)
    message(STATUS "Linker: ${tessra_linker_used}")
else()
    message(STATUS "Linker: the compiler's default")
endif()

option(TESSRA_CCACHE "Compile through ccache" OFF)
if(TESSRA_CCACHE)
    find_program(TESSRA_CCACHE_PROGRAM ccache)
    if(TESSRA_CCACHE_PROGRAM)
        # Paths below the checkout are hashed relative to it, so another checkout of the same
        # commit hits. The precompiled header needs the sloppiness below: ccache cannot see the
        # defines and time macros that hide in it. The include files' times are still checked:
        # a header saved while a file compiles must not leave a result for the old text.
        # Another checkout's generated header that includes the precompiled one names that
        # checkout's path, so only the preprocessor mode (not the depend mode) finds the
        # other checkout's results. The inode cache hashes the large precompiled header once
        # per build rather than once per file, which makes a hit nearly free and a miss cost
        # little more than the compile.
        set(tessra_launcher env
            CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
            CCACHE_INODECACHE=1
            CCACHE_SLOPPINESS=pch_defines,time_macros
            ${TESSRA_CCACHE_PROGRAM})
        set(CMAKE_C_COMPILER_LAUNCHER ${tessra_launcher})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${tessra_launcher})
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # Lets ccache's preprocessor mode see which precompiled header a file uses, and
            # keeps the precompiled part out of the preprocessed text that it hashes.
            add_compile_options(-fpch-preprocess)
        endif()
        message(STATUS "Compiler cache: ${TESSRA_CCACHE_PROGRAM}")
    else()
        message(STATUS "Compiler cache: ccache not found, compiling without it")
    endif()
endif()
