# Runs TOOL on INPUT from the folder DIR and compares what it prints on stderr
# with the file EXPECTED; with UPDATE_EXPECT=1 in the environment it writes
# EXPECTED instead.
# Run as: cmake -DTOOL=<program> -DDIR=<folder> -DINPUT=<file> -DEXPECTED=<file> -P check_stderr.cmake
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND ${TOOL} ${INPUT} WORKING_DIRECTORY ${DIR}
                OUTPUT_QUIET ERROR_VARIABLE actual RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} ${INPUT} exited with ${status}:\n${actual}")
endif()
if("$ENV{UPDATE_EXPECT}" STREQUAL "1")
  file(WRITE ${DIR}/${EXPECTED} "${actual}")
  message(STATUS "updated ${EXPECTED}")
  return()
endif()
file(READ ${DIR}/${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "stderr of ${TOOL} ${INPUT} differs from ${EXPECTED}\n"
                      "expected:\n${expected}actual:\n${actual}"
                      "(UPDATE_EXPECT=1 rewrites the file with the actual output)")
endif()
