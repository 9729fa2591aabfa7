# What `make package` does, into a folder of the test tree: cross-builds a release
# and writes the ZIP with cpack and the MSI with wixl. cmake -DSOURCE=... -DBINARY=... -DTOOLCHAIN=... -P build_package.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
          -DCMAKE_BUILD_TYPE=Release -DMORVANIK_TESTS=OFF
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the release failed")
endif()
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} -j${jobs} --target package msi RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the package failed")
endif()
