# The Debian package: what goes in besides the programs, and CPack's settings. scripts/package
# builds it from the release preset.

install(TARGETS qelv-login RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET qelv-diag)
  install(TARGETS qelv-diag RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET qelv_web_plugin)
  install(TARGETS qelv_web_plugin LIBRARY DESTINATION ${QELV_WEB_PLUGIN_INSTALL_DIR})
endif()

set(QELV_LINUX_SHARE ${PROJECT_SOURCE_DIR}/share/linux)
set(QELV_DEBIAN_SHARE ${PROJECT_SOURCE_DIR}/share/debian)
set(QELV_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/qelv-login)

# Debian keeps manual pages and changelogs compressed, without a time stamp inside.
find_program(QELV_GZIP gzip REQUIRED)
set(QELV_COMPRESSED ${PROJECT_BINARY_DIR}/package-files)
set(QELV_PACKAGE_FILES)
foreach(pair IN ITEMS "${QELV_LINUX_SHARE}/qelv-login.1|qelv-login.1.gz"
                      "${QELV_LINUX_SHARE}/qelv-diag.1|qelv-diag.1.gz"
                      "${QELV_DEBIAN_SHARE}/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  add_custom_command(OUTPUT ${QELV_COMPRESSED}/${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QELV_COMPRESSED}
    COMMAND ${QELV_GZIP} -9nc ${source} > ${QELV_COMPRESSED}/${target}
    DEPENDS ${source} VERBATIM)
  list(APPEND QELV_PACKAGE_FILES ${QELV_COMPRESSED}/${target})
endforeach()
add_custom_target(qelv_package_files ALL DEPENDS ${QELV_PACKAGE_FILES})

install(FILES ${QELV_LINUX_SHARE}/qelv-login.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QELV_LINUX_SHARE}/qelv-login.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
file(GLOB QELV_ICON_SIZES LIST_DIRECTORIES true RELATIVE ${QELV_LINUX_SHARE}/icons
  ${QELV_LINUX_SHARE}/icons/*)
foreach(size IN LISTS QELV_ICON_SIZES)
  install(FILES ${QELV_LINUX_SHARE}/icons/${size}/qelv-login.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()
install(FILES ${QELV_COMPRESSED}/qelv-login.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET qelv-diag)
  install(FILES ${QELV_COMPRESSED}/qelv-diag.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${QELV_COMPRESSED}/changelog.gz ${QELV_DEBIAN_SHARE}/copyright DESTINATION ${QELV_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qelv-login)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Qelv Developers <dev@qelv.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "login client of the Qelv bags and shoes trade service")
set(CPACK_PACKAGE_DESCRIPTION
  "A small window where the user types a user name and a password and presses\n\
Login. The client checks the password with the service, carries out the\n\
service's reply and opens the service in the user's browser. It also offers a\n\
choice of station and browser, remembered settings, an announcement pane and a\n\
latency list of the stations.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.qelv.example/")
# Opened at the first fetch rather than linked, so dpkg-shlibdeps does not see it; 7.85 brought the
# protocol lists the fetch sets.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0)")
# The rest of Depends, and Recommends, come from dpkg-shlibdeps when cpack runs
# (QelvPackageDepends.cmake); CPack's own run would make the web plugin's libraries dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(QELV_PACKAGE_PROGRAMS $<TARGET_FILE:qelv-login>)
if(TARGET qelv-diag)
  list(APPEND QELV_PACKAGE_PROGRAMS $<TARGET_FILE:qelv-diag>)
endif()
set(QELV_PACKAGE_PLUGIN)
if(TARGET qelv_web_plugin)
  set(QELV_PACKAGE_PLUGIN $<TARGET_FILE:qelv_web_plugin>)
endif()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/package-depends.cmake CONTENT
"set(QELV_PACKAGE_PROGRAMS \"${QELV_PACKAGE_PROGRAMS}\")
set(QELV_PACKAGE_PLUGIN \"${QELV_PACKAGE_PLUGIN}\")
set(QELV_PACKAGE_WORK \"${PROJECT_BINARY_DIR}/package-depends\")
include(\"${CMAKE_CURRENT_LIST_DIR}/QelvPackageDepends.cmake\")
")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package-depends.cmake)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/build/package)
include(CPack)
