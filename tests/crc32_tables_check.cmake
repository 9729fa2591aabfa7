# The tables in the source are the generator's output, byte for byte: run it and compare.
#   cmake -DGENERATOR=... -DSOURCE=... -DOUTPUT=... -P crc32_tables_check.cmake
execute_process(COMMAND ${GENERATOR} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${SOURCE} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${SOURCE} is not what the generator writes (${OUTPUT}); regenerate it:\n"
                      "  ${GENERATOR} > ${SOURCE}")
endif()
