# Warnings that apply to the project's own targets only (never to dependencies). They stop the
# build only where the project's own scripts ask for it: a new compiler's false alarm must never
# stop a user's or a packager's build.
option(KESTRO_WERROR "Treat the project's warnings as errors" OFF)
function(kestro_warnings target)
    # C++ only: a Windows resource file in the same target goes to the resource compiler.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wshadow
                                             -Wconversion -Wno-sign-conversion>)
    if(KESTRO_WERROR)
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
    endif()
endfunction()

# Each layer's libraries export only their own include root: a folder of the build holding one
# link named after the layer (core, platform, ui, app), so that "core/..." reaches src/core and
# nothing else. A library that includes another layer must link that layer's library.
function(kestro_layer_root target layer)
    set(root ${CMAKE_BINARY_DIR}/include/${layer})
    if(NOT EXISTS ${root}/${layer})
        file(MAKE_DIRECTORY ${root})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()
