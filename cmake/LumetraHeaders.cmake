# Layers by construction. A target may include only the headers of the targets
# it links: each library's include root holds one thing, a link to the
# library's own folder under the folder's path from the top of the tree, so
# that "engine/cycle_path.h" or "surface/framebuffer.h" is found by
# what links that library and by nothing else. The engine therefore cannot see
# surface/ or hosts/, and settings/ cannot see the engine.
#
#   lumetra_headers(target)   the folder of the calling CMakeLists.txt
#
# A library exports its root; an executable keeps it to itself.
function(lumetra_headers target)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    set(link ${root}/${folder})
    if(IS_SYMLINK ${link})
        file(READ_SYMLINK ${link} current)
        if(NOT current STREQUAL CMAKE_CURRENT_SOURCE_DIR)
            file(REMOVE ${link})
        endif()
    endif()
    if(NOT IS_SYMLINK ${link})
        get_filename_component(parent ${link} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${link} SYMBOLIC)
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        target_include_directories(${target} PRIVATE ${root})
    elseif(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()
