# A subsystem folder is one static library made of every source and form file
# in it (subfolders included), so adding a window needs no edit here. With PIC it
# can be linked into a shared library too.
function(pldr_subsystem target)
    cmake_parse_arguments(arg "PIC" "" "" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    add_library(${target} STATIC ${sources})
    if(arg_PIC)
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    # Headers are included by name alone, whichever concern folder holds them.
    set(include_dirs ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(source ${sources})
        get_filename_component(dir ${source} DIRECTORY)
        list(APPEND include_dirs ${dir})
    endforeach()
    list(REMOVE_DUPLICATES include_dirs)
    target_include_directories(${target} PUBLIC ${include_dirs})
    pldr_precompiled_headers(${target})
    set_property(GLOBAL APPEND PROPERTY PLDR_LIBRARIES ${target})
endfunction()

# The Qt headers, compiled once and reused by every target whose flags match.
function(pldr_precompiled_headers target)
    if(TARGET pldr_pch)
        # A precompiled header fits only units compiled with the same -fPIC setting.
        get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
        if(pic)
            target_precompile_headers(${target} REUSE_FROM pldr_pch_pic)
        else()
            target_precompile_headers(${target} REUSE_FROM pldr_pch)
        endif()
    endif()
endfunction()
