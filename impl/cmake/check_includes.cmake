# Checks that each engine file includes only the layers and derive stages
# before its own (impl/cpp/README.md, "Layers and stages"): a header of an
# earlier stage never reaches a later one.
# Run as: cmake -DCPP_DIR=<impl/cpp folder> -P check_includes.cmake
cmake_minimum_required(VERSION 3.20)

# A folder and the include prefixes its files may use; the longest folder
# that holds a file gives its rule. The tools and the fuzz target reach the
# derive through its entry only; the tests may include anything.
set(rules
  "tt/: tt/"
  "syntax/: tt/ syntax/"
  "quote/: tt/ quote/"
  "derive/: tt/ syntax/ quote/ derive/"
  "derive/model/: tt/ syntax/ derive/context.hpp derive/model/"
  "derive/check/: tt/ syntax/ derive/context.hpp derive/model/ derive/check/"
  "derive/pass/: tt/ syntax/ derive/context.hpp derive/model/ derive/pass/"
  "derive/gen/: tt/ syntax/ quote/ derive/context.hpp derive/model/ derive/pass/ derive/gen/"
  "ffi/: tt/ syntax/ derive/expand.hpp ffi/"
  "tools/: tt/ syntax/ quote/ derive/expand.hpp ffi/ tools/"
  "fuzz/: tt/ syntax/ quote/ derive/expand.hpp ffi/ tools/")

file(GLOB_RECURSE files RELATIVE ${CPP_DIR} ${CPP_DIR}/*.cpp ${CPP_DIR}/*.hpp ${CPP_DIR}/*.def)
set(problems "")
set(checked 0)
foreach(f ${files})
  set(best "")
  set(allowed "")
  foreach(rule ${rules})
    string(REPLACE ": " ";" parts "${rule}")
    list(GET parts 0 dir)
    list(GET parts 1 prefixes)
    string(REPLACE " " ";" prefixes "${prefixes}")
    string(LENGTH "${dir}" len)
    string(LENGTH "${best}" best_len)
    string(FIND "${f}" "${dir}" at)
    if(at EQUAL 0 AND len GREATER best_len)
      set(best "${dir}")
      set(allowed "${prefixes}")
    endif()
  endforeach()
  if(best STREQUAL "")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS ${CPP_DIR}/${f} includes REGEX "^#include \"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" path "${line}")
    set(ok FALSE)
    foreach(prefix ${allowed})
      string(FIND "${path}" "${prefix}" at)
      if(at EQUAL 0)
        set(ok TRUE)
      endif()
    endforeach()
    if(NOT ok)
      string(APPEND problems "\n  ${f} includes ${path}")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "includes against the order of layers and stages:${problems}")
endif()
message(STATUS "includes: ${checked} engine files follow the order of layers and stages")
