# The Debian package, morvanik_VERSION_amd64.deb, by CPack's DEB generator from the
# install rules of cmake/install.cmake: its dependencies computed by dpkg-shlibdeps, the
# program stripped, the long description, changelog and copyright that Debian's policy
# asks for (`lintian` on it is part of the tests).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvanik)
set(CPACK_PACKAGE_VENDOR "The MORVANIK developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MORVANIK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "checksums and compares SPSS system files")
set(CPACK_PACKAGE_DESCRIPTION [=[morvanik-cli checksums the header, the dictionary and the data of SPSS
system files (.sav, .zsav) and prints a report of each, as text, CSV or JSON.
It compares two files, or two folders of them file by file, down to their
variables' definitions and their values, however each file stores them.
It records an archive's files in a manifest, on one machine or shard by shard
on many (GNU parallel, Slurm), and checks the files against it later.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
