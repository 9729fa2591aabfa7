# Cross build for 64-bit Windows with MinGW-w64, run under Wine.
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# 64-bit so that a file of 4 GiB - 1 bytes can be mapped whole; the posix thread
# model because GoogleTest wants std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The one place where Wine is looked for. ctest and gtest_discover_tests run the test
# programs through it, the end-to-end and package tests are given both programs, and
# the Makefile reads them from this tree's cache. The 64-bit loader is called
# directly: the wine wrapper warns about a missing 32-bit Wine.
find_program(MORVANIK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
get_filename_component(morvanik_wine_folder "${MORVANIK_WINE}" DIRECTORY)
find_program(MORVANIK_WINESERVER NAMES wineserver HINTS ${morvanik_wine_folder} /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(MORVANIK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MORVANIK_WINE})
endif()
