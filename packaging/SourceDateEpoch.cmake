# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE). CPack writes
# every time in a Debian package, the archive members' and the files' in
# them, as SOURCE_DATE_EPOCH when that is set, and as the moment of packing
# otherwise. The package is to be the same whoever packs the same source and
# whenever, so the time is the source's own: SOURCE_DATE_EPOCH as the builder
# gives it (Debian's own tools set it), else the time of the commit the tree
# is checked out at, else, in a tree without git history such as a source
# archive, the date of the Debian changelog's latest entry, which is where
# dpkg-buildpackage takes it from.
get_filename_component(_zv_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(_zv_epoch "")
    set(_zv_epoch_from "")
    find_program(_zv_git git)
    if(_zv_git)
        # Only the tree's own history counts: a source archive unpacked
        # inside some other repository must not take that one's time.
        execute_process(COMMAND ${_zv_git} -C ${_zv_source_dir} rev-parse --show-toplevel
                        RESULT_VARIABLE _zv_status OUTPUT_VARIABLE _zv_top
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(_zv_status EQUAL 0)
            file(REAL_PATH "${_zv_top}" _zv_top)
            file(REAL_PATH "${_zv_source_dir}" _zv_real_source_dir)
        endif()
        if(_zv_status EQUAL 0 AND _zv_top STREQUAL _zv_real_source_dir)
            execute_process(COMMAND ${_zv_git} -C ${_zv_source_dir} log -1 --format=%ct
                            RESULT_VARIABLE _zv_status OUTPUT_VARIABLE _zv_epoch
                            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            set(_zv_epoch_from "the last commit")
        endif()
    endif()
    if(NOT _zv_epoch MATCHES "^[0-9]+$")
        execute_process(COMMAND dpkg-parsechangelog -l ${_zv_source_dir}/packaging/debian/changelog
                                -STimestamp
                        OUTPUT_VARIABLE _zv_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        set(_zv_epoch_from "the Debian changelog")
    endif()
    if(NOT _zv_epoch MATCHES "^[0-9]+$")
        message(FATAL_ERROR "The package's file times come from SOURCE_DATE_EPOCH, the last git "
                            "commit or the Debian changelog, and none of them could be read: "
                            "set SOURCE_DATE_EPOCH or install git or dpkg-dev.")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${_zv_epoch})
    message(STATUS "File times in the package: ${_zv_epoch}, from ${_zv_epoch_from}")
elseif(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be seconds since 1970, not '$ENV{SOURCE_DATE_EPOCH}'")
endif()
