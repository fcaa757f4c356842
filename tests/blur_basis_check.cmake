# Runs the blur's weight generator and fails when its output differs from the committed file.
execute_process(COMMAND ${GENERATOR} ${WRITTEN} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "blur_basis failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WRITTEN} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is out of date: run blur_basis on it")
endif()
