# Cross-build for 64-bit Windows with mingw-w64 (the POSIX thread model), linked statically so that
# no MinGW DLL has to travel with the programs. Tests run under Wine when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QELV_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QELV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QELV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QELV_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QELV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian keeps the 64-bit loader out of PATH. Every run uses the Wine prefix of this build folder,
# however it is started, so no prefix is made in the user's home.
find_program(QELV_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QELV_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml= ${QELV_WINE64})
endif()
