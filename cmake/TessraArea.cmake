# One static library per source area. Sources are found by glob, so adding a file to an
# area needs no build change; files named *Main.cpp are program entry points and stay out.
#
#   tessra_area(<target> DIR <dir> ROOT <include root> [CODEC] [DEPS <targets>...])
#
# CODEC areas hold wire-format code and build with conversion warnings on.
set(TESSRA_PCH_HEADER ${CMAKE_SOURCE_DIR}/cmake/tessra_pch.h)

if(TESSRA_PCH)
    add_library(tessra_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/tessra_pch.cpp)
    target_link_libraries(tessra_pch PUBLIC wx::gui tessra_options)
    target_precompile_headers(tessra_pch PRIVATE ${TESSRA_PCH_HEADER})
endif()

function(tessra_use_pch target)
    if(TESSRA_PCH)
        target_precompile_headers(${target} REUSE_FROM tessra_pch)
    endif()
endfunction()

function(tessra_area target)
    cmake_parse_arguments(A "CODEC" "DIR;ROOT" "DEPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "Main\\.cpp$")
    if(srcs)
        add_library(${target} STATIC ${srcs})
        target_include_directories(${target} PUBLIC ${A_ROOT})
        target_link_libraries(${target} PUBLIC ${A_DEPS} tessra_options)
        if(A_CODEC)
            target_compile_options(${target} PRIVATE -Wconversion -Wsign-conversion)
        endif()
        tessra_use_pch(${target})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${A_ROOT})
        target_link_libraries(${target} INTERFACE ${A_DEPS} tessra_options)
    endif()
endfunction()

# A program: its entry file plus the libraries it links.
function(tessra_program target)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${target} ${A_SOURCES})
    target_link_libraries(${target} PRIVATE ${A_DEPS} tessra_options)
    tessra_use_pch(${target})
    add_dependencies(${target} tessra_resources)
endfunction()
