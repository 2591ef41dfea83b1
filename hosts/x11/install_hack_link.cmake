# At install time: XScreenSaver's folder of savers gets lumetra as a relative
# symbolic link to the installed program, recorded in the install manifest so
# that the manifest lists everything an uninstall removes.
foreach(folder LUMETRA_HACK_DIR LUMETRA_BIN_DIR)
    if(NOT IS_ABSOLUTE "${${folder}}")
        set(${folder} "${CMAKE_INSTALL_PREFIX}/${${folder}}")
    endif()
endforeach()
file(RELATIVE_PATH target "${LUMETRA_HACK_DIR}" "${LUMETRA_BIN_DIR}/lumetra")
set(link "$ENV{DESTDIR}${LUMETRA_HACK_DIR}/lumetra")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${LUMETRA_HACK_DIR}")
file(REMOVE "${link}")
message(STATUS "Installing: ${link} -> ${target}")
file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
# The manifest names installed files without DESTDIR, as CMake records its own.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${LUMETRA_HACK_DIR}/lumetra")
