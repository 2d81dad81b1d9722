# Checks cpp/sources.txt, the engine's translation units, against the .cpp
# files under cpp/ outside tests/, tools/ and fuzz/, and against the .cpp
# entries of the package's include list in Cargo.toml, so that a new source
# cannot be left out of either build and a stray one is compiled by neither.
# Run as: cmake -DIMPL_DIR=<impl folder> -P check_sources.cmake
cmake_minimum_required(VERSION 3.20)

file(STRINGS ${IMPL_DIR}/cpp/sources.txt listed REGEX "^[^#]")

file(GLOB_RECURSE found RELATIVE ${IMPL_DIR}/cpp ${IMPL_DIR}/cpp/*.cpp)
list(FILTER found EXCLUDE REGEX "^(tests|tools|fuzz)/")

file(STRINGS ${IMPL_DIR}/Cargo.toml packaged REGEX "^ *\"/cpp/.*\\.cpp\",")
list(TRANSFORM packaged REPLACE "^ *\"/cpp/(.*)\",$" "\\1")

set(problems "")
foreach(kind found packaged)
  foreach(f ${${kind}})
    if(NOT f IN_LIST listed)
      string(APPEND problems "\n  ${f}: ${kind} but not in cpp/sources.txt")
    endif()
  endforeach()
endforeach()
foreach(f ${listed})
  if(NOT f IN_LIST found)
    string(APPEND problems "\n  ${f}: in cpp/sources.txt but no such file")
  endif()
  if(NOT f IN_LIST packaged)
    string(APPEND problems "\n  ${f}: in cpp/sources.txt but not in Cargo.toml's include list")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "engine source lists disagree:${problems}")
endif()
list(LENGTH listed count)
message(STATUS "engine sources: ${count} listed, found and packaged")
