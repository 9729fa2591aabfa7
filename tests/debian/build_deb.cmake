# What `make package` does for Linux, into a folder of the test tree: a native release
# tree of its own, and the Debian package written in it by cpack.
#   cmake -DSOURCE=... -DBINARY=... -P build_deb.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -DCMAKE_BUILD_TYPE=Release -DMORVANIK_TESTS=OFF
          -DCMAKE_INSTALL_PREFIX=/usr
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the release failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} -j4 --target package RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the Debian package failed")
endif()
