# A subsystem folder is one static library made of every source and form file
# in it (subfolders included), so adding a window needs no edit here. With PIC it
# can be linked into a shared library too. PUBLIC_DIRS names the folders (relative
# to the library's own, "." for itself) whose headers other libraries and the
# programs may include; the other folders are the library's own. Tests and
# benchmarks reach those through the INTERFACE target <target>_internals.
function(pldr_subsystem target)
    cmake_parse_arguments(arg "PIC" "" "PUBLIC_DIRS" ${ARGN})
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
    set(include_dirs)
    foreach(source ${sources})
        get_filename_component(dir ${source} DIRECTORY)
        list(APPEND include_dirs ${dir})
    endforeach()
    list(REMOVE_DUPLICATES include_dirs)
    if(NOT arg_PUBLIC_DIRS)
        message(FATAL_ERROR "${target}: name the folders other targets may include with PUBLIC_DIRS")
    endif()
    set(public_dirs)
    foreach(dir ${arg_PUBLIC_DIRS})
        get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        if(NOT dir IN_LIST include_dirs)
            message(FATAL_ERROR "${target}: ${dir} holds none of its sources")
        endif()
        list(APPEND public_dirs ${dir})
    endforeach()
    set(private_dirs ${include_dirs})
    list(REMOVE_ITEM private_dirs ${public_dirs})
    target_include_directories(${target} PUBLIC ${public_dirs})
    if(private_dirs)
        target_include_directories(${target} PRIVATE ${private_dirs})
        add_library(${target}_internals INTERFACE)
        target_include_directories(${target}_internals INTERFACE ${private_dirs})
        set_property(GLOBAL APPEND PROPERTY PLDR_INTERNALS ${target}_internals)
    endif()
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
