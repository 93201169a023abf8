# Read by cpack (CPACK_PROJECT_CONFIG_FILE): the package depends on what the programs link, and only
# recommends what the web plugin links besides, the web engine; without it the announcement shows
# as rich text.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(QELV_DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
# dpkg-shlibdeps wants the control file of a source package, even an empty one.
file(WRITE ${QELV_PACKAGE_WORK}/debian/control "")
set(arguments -O --ignore-missing-info)
foreach(program IN LISTS QELV_PACKAGE_PROGRAMS)
  list(APPEND arguments -e${program})
endforeach()
# What the programs need already is left out of the weaker field.
if(QELV_PACKAGE_PLUGIN)
  list(APPEND arguments -dRecommends -e${QELV_PACKAGE_PLUGIN})
endif()
execute_process(COMMAND ${QELV_DPKG_SHLIBDEPS} ${arguments}
  WORKING_DIRECTORY ${QELV_PACKAGE_WORK}
  OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps ${arguments}: ${errors}")
endif()
if(found MATCHES "shlibs:Depends=([^\n]*)")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${CMAKE_MATCH_1}")
endif()
if(found MATCHES "shlibs:Recommends=([^\n]*)")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${CMAKE_MATCH_1}")
endif()
