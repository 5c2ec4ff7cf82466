# Checks zv_version_text: run with cmake -DSOURCE_DIR=<top of the source
# tree> -P version_text_test.cmake. Refused versions stop CMake with an
# error, so each of those is tried in a cmake process of its own.

include(${SOURCE_DIR}/packaging/VersionText.cmake)

set(failures 0)

# Each pair: the project version and the text people must see.
set(shown
    1.0.0.3 1.00.0003
    1.1.0.0 1.01.0000
    2.10.0.42 2.10.0042
    1.005.0.00003 1.05.0003
    10.99.0.9999 10.99.9999)
while(shown)
    list(POP_FRONT shown version expected)
    zv_version_text(${version} text)
    if(NOT text STREQUAL expected)
        message(SEND_ERROR "${version} is shown as '${text}', expected '${expected}'")
        math(EXPR failures "${failures} + 1")
    endif()
endwhile()

# A third number would be lost, the others would not fit their places, and
# anything but four numbers is no version.
foreach(version 1.0.1.3 1.100.0.3 1.0.0.10000 1.0.3 1.0.0.3-beta "")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} "-DVERSION=${version}"
                -P ${CMAKE_CURRENT_LIST_DIR}/version_text_refuse.cmake
        RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
    if(result EQUAL 0 OR NOT error MATCHES "Version [0-9']")
        message(SEND_ERROR "version '${version}' was not refused: ${result} ${error}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "${failures} version text checks failed")
endif()
