# CLI11 and nlohmann-json, the header-only libraries of morvanik-cli and its tests, as
# the targets CLI11::CLI11 and nlohmann_json::nlohmann_json. Natively they come from
# the packages' own CMake configs. The cross build takes the host's headers, but not
# through those configs: they name the host's include folder, whose C headers would
# then come before MinGW's. So it gets one folder in the build tree that holds links
# to the two libraries' folders and nothing else, behind one INTERFACE target.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(CLI11 CONFIG REQUIRED)
  find_package(nlohmann_json CONFIG REQUIRED)
  return()
endif()

find_path(MORVANIK_HOST_CLI11 CLI/CLI.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(MORVANIK_HOST_NLOHMANN_JSON nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(morvanik_header_only ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${morvanik_header_only})
foreach(library "${MORVANIK_HOST_CLI11}/CLI" "${MORVANIK_HOST_NLOHMANN_JSON}/nlohmann")
  get_filename_component(name ${library} NAME)
  file(CREATE_LINK ${library} ${morvanik_header_only}/${name} SYMBOLIC)
endforeach()

add_library(morvanik_header_only INTERFACE)
target_include_directories(morvanik_header_only SYSTEM INTERFACE ${morvanik_header_only})
add_library(CLI11::CLI11 ALIAS morvanik_header_only)
add_library(nlohmann_json::nlohmann_json ALIAS morvanik_header_only)
