# Gives a Windows executable its VERSIONINFO resource and its application manifest.
# The version comes from project(VERSION) in the top-level CMakeLists.txt, the one
# place where it is written.
#   morvanik_add_version_resource(<target> "<file description>")
set(MORVANIK_RESOURCE_SOURCES ${CMAKE_CURRENT_LIST_DIR})

function(morvanik_add_version_resource target description)
  set(MORVANIK_FILE_NAME ${target}.exe)
  set(MORVANIK_INTERNAL_NAME ${target})
  set(MORVANIK_FILE_DESCRIPTION "${description}")
  set(major ${PROJECT_VERSION_MAJOR})
  set(minor ${PROJECT_VERSION_MINOR})
  set(patch ${PROJECT_VERSION_PATCH})
  foreach(part major minor patch)
    if("${${part}}" STREQUAL "")
      set(${part} 0)
    endif()
  endforeach()
  set(MORVANIK_VERSION_COMMAS "${major},${minor},${patch},0")
  set(MORVANIK_VERSION_QUAD "${major}.${minor}.${patch}.0")

  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}-version)
  set(MORVANIK_MANIFEST ${folder}/${target}.manifest)
  configure_file(${MORVANIK_RESOURCE_SOURCES}/morvanik.manifest.in ${MORVANIK_MANIFEST} @ONLY)
  configure_file(${MORVANIK_RESOURCE_SOURCES}/version.rc.in ${folder}/version.rc @ONLY)
  set_source_files_properties(${folder}/version.rc PROPERTIES OBJECT_DEPENDS ${MORVANIK_MANIFEST})
  target_sources(${target} PRIVATE ${folder}/version.rc)
endfunction()
