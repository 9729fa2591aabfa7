# `cmake --install` on Linux and other Unix systems: the tool, its manual page, its bash
# completion and its documents in the usual places (GNUInstallDirs), the same tree that
# the Debian package of cmake/debian_package.cmake holds. The manual page and the
# changelog are installed gzipped, as Debian wants them; man reads them so anywhere.
include(GNUInstallDirs)
find_program(MORVANIK_GZIP gzip REQUIRED)
set(MORVANIK_MAINTAINER "The MORVANIK developers <morvanik@example.org>")

set(documents ${CMAKE_BINARY_DIR}/documents)
set(completion_folder ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
set(manual ${documents}/morvanik-cli.1)
set(completion ${documents}/morvanik-cli)
add_custom_command(OUTPUT ${manual} ${completion}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${documents}
  COMMAND morvanik-cli-documents ${PROJECT_VERSION} ${CMAKE_INSTALL_FULL_DOCDIR}
          ${CMAKE_INSTALL_PREFIX}/${completion_folder}/morvanik-cli ${manual} ${completion}
  DEPENDS morvanik-cli-documents
  COMMENT "Writing the manual page and the bash completion from the option table"
  VERBATIM)

# The changelog of the package, and its copyright file in Debian's machine-readable form
# with the licence's text from LICENSE.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${documents}/changelog @ONLY)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(STRIP "${licence}" licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${documents}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: morvanik\n\n"
  "Files: *\nCopyright: 2026 The MORVANIK developers\nLicense: Expat\n ${licence}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

foreach(text morvanik-cli.1 changelog)
  add_custom_command(OUTPUT ${documents}/${text}.gz
    COMMAND sh -c "${MORVANIK_GZIP} -9n < '${documents}/${text}' > '${documents}/${text}.gz'"
    DEPENDS ${documents}/${text}
    VERBATIM)
endforeach()
add_custom_target(morvanik_documents ALL DEPENDS ${documents}/morvanik-cli.1.gz ${documents}/changelog.gz)

install(TARGETS morvanik-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${documents}/morvanik-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${completion} DESTINATION ${completion_folder})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/MORVANIK.TXT ${documents}/copyright
              ${documents}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
