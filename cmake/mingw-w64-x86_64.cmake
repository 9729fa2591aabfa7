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

# Header-only libraries (CLI11, nlohmann-json) serve the cross build from the host's
# copies. Each is linked into a folder of its own that stands in the search root, so
# that find_path finds them while the host's C headers stay out of the include path.
set(MORVANIK_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${MORVANIK_HOST_HEADERS}/usr/include)
foreach(folder CLI nlohmann)
  if(EXISTS /usr/include/${folder} AND NOT EXISTS ${MORVANIK_HOST_HEADERS}/usr/include/${folder})
    file(CREATE_LINK /usr/include/${folder} ${MORVANIK_HOST_HEADERS}/usr/include/${folder} SYMBOLIC)
  endif()
endforeach()
list(APPEND CMAKE_FIND_ROOT_PATH ${MORVANIK_HOST_HEADERS})

# No DLLs beside the programs: the C and C++ runtimes and winpthread go in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest and gtest_discover_tests run the test programs through Wine. The 64-bit
# loader is called directly: the wine wrapper warns about a missing 32-bit Wine.
find_program(MORVANIK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(MORVANIK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MORVANIK_WINE})
endif()
