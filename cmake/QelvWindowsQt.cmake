# A cross build for Windows finds its Qt (scripts/windows-qt, or QELV_WINDOWS_QT) inside the target's
# search roots; its build tools (moc, rcc, uic) are the build machine's own Qt of the same version.
set(QELV_WINDOWS_QT "$ENV{QELV_WINDOWS_QT}" CACHE PATH "Qt 6 for Windows to build the window with")
if(QELV_WINDOWS_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${QELV_WINDOWS_QT})
  list(APPEND CMAKE_PREFIX_PATH ${QELV_WINDOWS_QT})
  file(GLOB host_tools LIST_DIRECTORIES true /usr/lib/*/cmake/Qt6CoreTools)
  if(NOT host_tools)
    message(FATAL_ERROR "The Windows build needs the build machine's Qt tools (qt6-base-dev-tools)")
  endif()
  list(GET host_tools 0 host_tools)
  cmake_path(GET host_tools PARENT_PATH host_cmake_dir)
  set(QT_HOST_PATH /usr CACHE PATH "Qt of the build machine, for its tools")
  set(QT_HOST_PATH_CMAKE_DIR ${host_cmake_dir} CACHE PATH "CMake files of the build machine's Qt")
endif()
if(CMAKE_CROSSCOMPILING AND QELV_BUILD_UI AND NOT QELV_WINDOWS_QT)
  message(FATAL_ERROR "The window needs a Qt for Windows: run scripts/windows-qt and set "
    "QELV_WINDOWS_QT to the folder it prints, or configure with -DQELV_BUILD_UI=OFF")
endif()
