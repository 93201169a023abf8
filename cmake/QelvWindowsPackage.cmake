# The Windows folder that "cmake --install" lays out runs as it stands: the two programs (Qt is
# linked in), the icon and the licence texts. The "msi" target makes the installer from that
# folder with wixl.
install(TARGETS qelv-login RUNTIME DESTINATION .)
set(QELV_WINDOWS_SHARE ${PROJECT_SOURCE_DIR}/share/windows)
install(FILES ${QELV_WINDOWS_SHARE}/qelv-login.ico ${QELV_WINDOWS_SHARE}/qelv-login.wxs
  ${QELV_WINDOWS_SHARE}/licences.txt DESTINATION .)
# Qt is linked in under the LGPL, whose text travels with the program.
install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION . RENAME qt-lgpl-3.txt)
install(FILES /usr/share/common-licenses/GPL-3 DESTINATION . RENAME qt-gpl-3.txt)

find_program(QELV_WIXL wixl)
if(QELV_WIXL)
  find_program(QELV_OBJCOPY ${QELV_MINGW_PREFIX}-objcopy REQUIRED)
  set(QELV_MSI ${PROJECT_BINARY_DIR}/qelv-login-${PROJECT_VERSION}-x64.msi)
  set(QELV_MSI_STAGE ${PROJECT_BINARY_DIR}/msi-stage)
  # wixl takes its files from the folder it runs in. The programs ship without their debug
  # information (most of their size); it stays in debug-info/ for reading crash reports.
  add_custom_command(OUTPUT ${QELV_MSI}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${QELV_MSI_STAGE}
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${QELV_MSI_STAGE}
    COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${QELV_OBJCOPY} -DSTAGE=${QELV_MSI_STAGE}
      -DDEBUG_DIR=${PROJECT_BINARY_DIR}/debug-info -DPROGRAMS=qelv-login.exe,qelv-diag.exe
      -P ${PROJECT_SOURCE_DIR}/cmake/QelvSplitDebug.cmake
    COMMAND ${CMAKE_COMMAND} -E chdir ${QELV_MSI_STAGE} ${QELV_WIXL} -a x64
      -D Version=${PROJECT_VERSION} -o ${QELV_MSI} qelv-login.wxs
    DEPENDS qelv-login qelv-diag ${QELV_WINDOWS_SHARE}/qelv-login.wxs
      ${PROJECT_SOURCE_DIR}/cmake/QelvSplitDebug.cmake
      ${QELV_WINDOWS_SHARE}/qelv-login.ico
    VERBATIM)
  add_custom_target(msi DEPENDS ${QELV_MSI})
endif()

# What the LGPL asks for a statically linked Qt: the program's object files and libraries, and a
# project that relinks them against another Qt (share/windows/relink).
set(QELV_RELINK_KIT ${PROJECT_BINARY_DIR}/relink-kit)
add_custom_target(relink-kit
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QELV_RELINK_KIT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QELV_RELINK_KIT}/objects ${QELV_RELINK_KIT}/lib
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_OBJECTS:qelv-login> ${QELV_RELINK_KIT}/objects
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:qelv_ui> $<TARGET_FILE:qelv_platform>
    $<TARGET_FILE:qelv_core> ${QELV_RELINK_KIT}/lib
  COMMAND ${CMAKE_COMMAND} -E copy ${QELV_WINDOWS_SHARE}/relink/CMakeLists.txt
    ${QELV_WINDOWS_SHARE}/licences.txt ${QELV_RELINK_KIT}
  DEPENDS qelv-login
  COMMAND_EXPAND_LISTS VERBATIM)
