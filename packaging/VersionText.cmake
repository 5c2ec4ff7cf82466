# zv_version_text(<version> <out-var>)
#
# Turns a four-part project version into the form people see: the major
# number, the minor number in two digits and the build number in four, as in
# "1.00.0003" for 1.0.0.3. The third part has no place in that form, so it
# must be 0, or two different releases could show the same text; numbers too
# long for their places are refused for the same reason.
function(zv_version_text version out_var)
    if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
        message(FATAL_ERROR "Version '${version}' is not four numbers such as 1.0.0.3.")
    endif()
    set(major ${CMAKE_MATCH_1})
    set(minor ${CMAKE_MATCH_2})
    set(patch ${CMAKE_MATCH_3})
    set(build ${CMAKE_MATCH_4})
    if(NOT patch EQUAL 0)
        message(FATAL_ERROR "Version ${version}: the shown version has no room for the "
                            "third number; keep it 0 and count builds in the fourth.")
    endif()
    # Leading zeros are dropped first so that 1.05.0.3 and 1.5.0.3 agree.
    math(EXPR minor "${minor}")
    math(EXPR build "${build}")
    string(LENGTH "${minor}" minor_length)
    string(LENGTH "${build}" build_length)
    if(minor_length GREATER 2 OR build_length GREATER 4)
        message(FATAL_ERROR "Version ${version} does not fit the shown form 9.99.9999.")
    endif()
    math(EXPR minor_pad "2 - ${minor_length}")
    math(EXPR build_pad "4 - ${build_length}")
    string(REPEAT "0" ${minor_pad} minor_zeros)
    string(REPEAT "0" ${build_pad} build_zeros)
    set(${out_var} "${major}.${minor_zeros}${minor}.${build_zeros}${build}" PARENT_SCOPE)
endfunction()
