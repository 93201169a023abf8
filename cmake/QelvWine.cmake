# How a Windows program runs on this machine is said once, in the toolchain file: the emulator, Wine
# with its environment (the prefix in this build folder, so none is made in the user's home; no
# debug channels; no Mono or Gecko installer). What starts Wine in another way takes it from there:
# the tests that start Wine themselves (QELV_WINE_ENVIRONMENT) and scripts/lib.sh, which reads
# wine.env in the build folder.
if(NOT QELV_WINE64 OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()
set(QELV_WINE_ENVIRONMENT ${CMAKE_CROSSCOMPILING_EMULATOR})
list(FILTER QELV_WINE_ENVIRONMENT INCLUDE REGEX "^[A-Z_]+=")

get_filename_component(wine_folder ${QELV_WINE64} DIRECTORY)
find_program(QELV_WINESERVER NAMES wineserver PATHS ${wine_folder} /usr/lib/wine
  NO_CMAKE_FIND_ROOT_PATH)
set(wine_env "# Made by CMake from the toolchain file's emulator (cmake/QelvWine.cmake).\n")
foreach(assignment IN ITEMS "WINE=${QELV_WINE64}" "WINESERVER=${QELV_WINESERVER}"
    ${QELV_WINE_ENVIRONMENT})
  string(REGEX REPLACE "^([A-Z_]+)=(.*)$" "\\1='\\2'\n" line "${assignment}")
  string(APPEND wine_env "${line}")
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/wine.env "${wine_env}")
