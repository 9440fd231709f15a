# Debug information, linker and compiler cache for every target.
include(TessraBuildTools)

# Third-party libraries, all from Debian packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_program(WX_CONFIG NAMES wx-config REQUIRED)
function(tessra_wx_target name libs)
    execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs} OUTPUT_VARIABLE cflags OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${WX_CONFIG} --libs ${libs} OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(cflags UNIX_COMMAND "${cflags}")
    separate_arguments(ldflags UNIX_COMMAND "${ldflags}")
    set(incs "")
    set(opts "")
    foreach(f IN LISTS cflags)
        if(f MATCHES "^-I(.*)")
            list(APPEND incs ${CMAKE_MATCH_1})
        else()
            list(APPEND opts ${f})
        endif()
    endforeach()
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    # wx headers are treated as system headers so our warning level does not apply to them.
    set_target_properties(${name} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${incs}"
        INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${incs}"
        INTERFACE_COMPILE_OPTIONS "${opts}"
        INTERFACE_LINK_LIBRARIES "${ldflags}")
endfunction()
tessra_wx_target(wx::base "base,xml,net")
# Only the browser control's module (tessra/webview) links the web view: it brings the
# browser engine and over a hundred shared libraries, which the programs would load at start.
# The AddressSanitizer build links it everywhere still: its leak check (gcc 12) crashes in
# its tracer on the thread-local storage of a browser engine loaded after the start.
if(TESSRA_SANITIZE)
    tessra_wx_target(wx::gui "base,xml,net,core,adv,aui,propgrid,html,webview")
else()
    tessra_wx_target(wx::gui "base,xml,net,core,adv,aui,propgrid,html")
endif()
tessra_wx_target(wx::webview "base,core,webview")

pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(QRCODEGEN REQUIRED IMPORTED_TARGET qrcodegencpp)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
if(NOT EXISTS /usr/include/stb/stb_image_write.h)
    message(FATAL_ERROR "stb_image_write.h not found: install libstb-dev")
endif()
add_library(stb::stb INTERFACE IMPORTED GLOBAL)
set_target_properties(stb::stb PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES /usr/include/stb
    INTERFACE_INCLUDE_DIRECTORIES /usr/include/stb)

# Common compile options for our own code.
add_library(tessra_options INTERFACE)
target_compile_options(tessra_options INTERFACE -fPIC -Wall -Wextra -Wno-unused-parameter)
if(TESSRA_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A file's own anonymous-namespace types (test fixtures) are fine; gcc cannot tell them
    # from a header's once the file is included into a batch.
    target_compile_options(tessra_options INTERFACE -Wno-subobject-linkage)
endif()
if(TESSRA_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(tessra_options INTERFACE -Werror)
endif()
if(TESSRA_SANITIZE)
    target_compile_options(tessra_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(tessra_options INTERFACE -fsanitize=address,undefined)
endif()
if(TESSRA_TSAN)
    target_compile_options(tessra_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(tessra_options INTERFACE -fsanitize=thread)
endif()
if(TESSRA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TESSRA_FUZZ needs clang (CC=clang CXX=clang++)")
    endif()
    # ccache hashes the command line, not the list: the list's copy is named after its content.
    set(coverage_list ${CMAKE_SOURCE_DIR}/cmake/fuzz-coverage-ignorelist.txt)
    file(MD5 ${coverage_list} coverage_list_md5)
    set(coverage_list_copy ${CMAKE_BINARY_DIR}/coverage-ignorelist-${coverage_list_md5}.txt)
    configure_file(${coverage_list} ${coverage_list_copy} COPYONLY)
    target_compile_options(tessra_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined -fsanitize-coverage-ignorelist=${coverage_list_copy})
    target_link_options(tessra_options INTERFACE -fsanitize=address,undefined)
endif()
