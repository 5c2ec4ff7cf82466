# Run by cpack twice: before it packs the staged files (CPACK_PRE_BUILD_SCRIPTS)
# and once the package is made (CPACK_POST_BUILD_SCRIPTS). Both times it takes
# the packer's umask out of the package, since the same build packed under
# umask 022 and 077 must give the same bytes, as dpkg-deb's packages do.

if(NOT DEFINED CPACK_PACKAGE_FILES)
    # Before: the folders that the installation made in the staging tree
    # have the modes mkdir gave them, which the umask cuts; Debian wants
    # rwxr-xr-x. The files' modes come from install() and are left alone.
    file(GLOB_RECURSE _zv_staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
    foreach(_zv_path IN LISTS _zv_staged)
        if(IS_DIRECTORY "${_zv_path}" AND NOT IS_SYMLINK "${_zv_path}")
            file(CHMOD "${_zv_path}" DIRECTORY_PERMISSIONS
                 OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        endif()
    endforeach()
    return()
endif()

# After: CPack gives the .deb's own members, debian-binary, control.tar.*
# and data.tar.*, the modes of its temporary files, which the umask cuts as
# well. dpkg-deb writes them as 100644; so does this, into each member's
# header. A .deb is a BSD ar archive: "!<arch>\n", then per member a 60-byte
# text header (name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n")
# and the member's bytes, padded to an even length. Only the mode's 8 bytes
# of each header are overwritten, in place.
set(_zv_mode "100644  ")
foreach(_zv_deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT _zv_deb MATCHES "\\.deb$")
        continue()
    endif()
    file(SIZE "${_zv_deb}" _zv_size)
    file(READ "${_zv_deb}" _zv_magic LIMIT 8)
    if(NOT _zv_magic STREQUAL "!<arch>\n")
        message(FATAL_ERROR "${_zv_deb} is not an ar archive")
    endif()
    set(_zv_offset 8)
    while(_zv_offset LESS _zv_size)
        file(READ "${_zv_deb}" _zv_header OFFSET ${_zv_offset} LIMIT 60)
        string(LENGTH "${_zv_header}" _zv_length)
        if(_zv_length EQUAL 60)
            string(SUBSTRING "${_zv_header}" 58 2 _zv_end)
        endif()
        if(NOT _zv_length EQUAL 60 OR NOT _zv_end STREQUAL "`\n")
            message(FATAL_ERROR "${_zv_deb}: no ar member header at byte ${_zv_offset}")
        endif()
        string(SUBSTRING "${_zv_header}" 40 8 _zv_member_mode)
        string(SUBSTRING "${_zv_header}" 48 10 _zv_member_size)
        string(STRIP "${_zv_member_size}" _zv_member_size)
        if(NOT _zv_member_mode STREQUAL _zv_mode)
            math(EXPR _zv_mode_at "${_zv_offset} + 40")
            file(WRITE "${_zv_deb}.mode" "${_zv_mode}")
            execute_process(COMMAND dd of=${_zv_deb} bs=1 seek=${_zv_mode_at} count=8 conv=notrunc status=none
                            INPUT_FILE "${_zv_deb}.mode" RESULT_VARIABLE _zv_status)
            file(REMOVE "${_zv_deb}.mode")
            if(NOT _zv_status EQUAL 0)
                message(FATAL_ERROR "${_zv_deb}: could not set the mode of the member at byte ${_zv_offset}")
            endif()
        endif()
        math(EXPR _zv_offset "${_zv_offset} + 60 + ${_zv_member_size} + ${_zv_member_size} % 2")
    endwhile()
endforeach()
