# The Windows package: a ZIP holding the two programs, their documentation, the
# licence and the "Open with" registry file, written by `make package` from a
# cross-built release (cpack in build/package).
install(TARGETS morvanik morvanik-cli RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/MORVANIK.TXT ${CMAKE_SOURCE_DIR}/LICENSE
              ${CMAKE_SOURCE_DIR}/tools/open-with-morvanik.reg DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME MORVANIK)
set(CPACK_PACKAGE_VENDOR "The MORVANIK developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CRC-32 of the header, dictionary and data of SPSS system files")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME morvanik-${PROJECT_VERSION}-win64)
# The ZIP opens to one folder, so that unpacking it next to other files keeps them apart.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
