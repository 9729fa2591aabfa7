# nlohmann-json, the header-only library of morvanik-cli and its tests, as the target
# nlohmann_json::nlohmann_json. Natively it comes from the package's own CMake config.
# The cross build takes the host's headers, but not through that config: it names the
# host's include folder, whose C headers would then come before MinGW's. So it gets one
# folder in the build tree that holds a link to the library's folder and nothing else,
# behind one INTERFACE target.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json CONFIG REQUIRED)
  return()
endif()

find_path(MORVANIK_HOST_NLOHMANN_JSON nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(morvanik_header_only ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${morvanik_header_only})
file(CREATE_LINK ${MORVANIK_HOST_NLOHMANN_JSON}/nlohmann ${morvanik_header_only}/nlohmann SYMBOLIC)

add_library(morvanik_header_only INTERFACE)
target_include_directories(morvanik_header_only SYSTEM INTERFACE ${morvanik_header_only})
add_library(nlohmann_json::nlohmann_json ALIAS morvanik_header_only)
