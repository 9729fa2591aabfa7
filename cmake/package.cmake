# The Windows packages, written by `make package` from a cross-built release: a ZIP
# holding the two programs, their documentation, the licence and the "Open with"
# registry file (cpack in build/package), and a per-user MSI that installs the same
# programs and documents and registers "Open with" itself (target `msi`).
#
# The ZIP opens to one folder, MORVANIK, so that unpacking it next to other files keeps
# them apart, and unpacking it in C:\ gives the C:\MORVANIK that the registry file names.
install(TARGETS morvanik morvanik-cli RUNTIME DESTINATION MORVANIK)
install(FILES ${CMAKE_SOURCE_DIR}/MORVANIK.TXT ${CMAKE_SOURCE_DIR}/LICENSE
              ${CMAKE_SOURCE_DIR}/tools/open-with-morvanik.reg DESTINATION MORVANIK)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME MORVANIK)
set(CPACK_PACKAGE_VENDOR "The MORVANIK developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CRC-32 of the header, dictionary and data of SPSS system files")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME morvanik-${PROJECT_VERSION}-win64)
# The folder is the one of the install rules: CPack's top folder would take the
# archive's name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)

# The MSI. wixl takes the files it packs by names relative to its working folder, so
# they are copied under their installed names beside the configured .wxs, and
# cmake/msi.cmake runs wixl there with the installer's version and codes.
set(MORVANIK_MSI_FOLDER ${CMAKE_BINARY_DIR}/msi)
set(MORVANIK_MSI ${CMAKE_BINARY_DIR}/morvanik-${PROJECT_VERSION}-win64.msi)
configure_file(${CMAKE_CURRENT_LIST_DIR}/morvanik.wxs.in ${MORVANIK_MSI_FOLDER}/morvanik.wxs @ONLY)
add_custom_command(OUTPUT ${MORVANIK_MSI}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          $<TARGET_FILE:morvanik> $<TARGET_FILE:morvanik-cli>
          ${CMAKE_SOURCE_DIR}/MORVANIK.TXT ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/resources/morvanik.ico
          ${MORVANIK_MSI_FOLDER}
  COMMAND ${CMAKE_COMMAND} -DWXS=${MORVANIK_MSI_FOLDER}/morvanik.wxs -DVERSION=${PROJECT_VERSION}
          -DOUTPUT=${MORVANIK_MSI} -P ${CMAKE_CURRENT_LIST_DIR}/msi.cmake
  DEPENDS morvanik morvanik-cli ${MORVANIK_MSI_FOLDER}/morvanik.wxs ${CMAKE_CURRENT_LIST_DIR}/msi.cmake
          ${CMAKE_SOURCE_DIR}/MORVANIK.TXT ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/resources/morvanik.ico
  COMMENT "Writing ${MORVANIK_MSI}"
  VERBATIM)
add_custom_target(msi DEPENDS ${MORVANIK_MSI})
