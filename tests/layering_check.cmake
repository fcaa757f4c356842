# The rooms' includes point one way: an include of a room a library does not link fails
# its compile, naming the header. Each case compiles a small source in a room's own scope
# and flags (with the room's folder searched first for quoted includes, as for the room's
# own files) and checks the outcome.
#
# cmake -DCOMPILER=... -DFLAGS=a|b -DSOURCE_DIR=... -DWORK=... -DROOMS=... -P layering_check.cmake
#   FLAGS: the build's compiler flags; ROOMS: for each room, its folder and the library's
#   own options, definitions and include folders: "audio=-Wall|-I/x|-I/y@gl=...".

# Each case: room, the header planted in its source, and whether that compiles.
set(cases
  "audio|audio/clock.h|compiles"
  "audio|host/show.h|fails"
  "audio|tools/export/request.h|fails"
  "audio|gl/gl.h|fails"
  "gl|direction/timeline.h|fails"
  "direction|gl/programs.h|compiles"
  "direction|tools/export/request.h|fails"
  "direction|tools/common/png_file.h|fails"
  "direction|host/show.h|fails")

string(REPLACE "|" ";" flags "${FLAGS}")
list(REMOVE_ITEM flags "")
string(REPLACE "@" ";" rooms "${ROOMS}")
file(MAKE_DIRECTORY ${WORK})
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 room)
  list(GET case 1 header)
  list(GET case 2 expected)
  set(scope "")
  foreach(entry IN LISTS rooms)
    if(entry MATCHES "^${room}=(.*)$")
      string(REPLACE "|" ";" scope "${CMAKE_MATCH_1}")
      list(REMOVE_ITEM scope "")
    endif()
  endforeach()
  if(NOT scope)
    message(FATAL_ERROR "no include scope given for the room ${room}")
  endif()
  string(MAKE_C_IDENTIFIER "${room}_${header}" name)
  set(probe ${WORK}/${name}.cpp)
  # A room's own header first, then the planted one.
  set(own_header "audio/clock.h")
  if(room STREQUAL "gl")
    set(own_header "gl/programs.h")
  elseif(room STREQUAL "direction")
    set(own_header "direction/timeline.h")
  endif()
  file(WRITE ${probe} "#include \"${own_header}\"\n#include \"${header}\"\nint layering_probe;\n")
  execute_process(
    COMMAND ${COMPILER} ${flags} -iquote ${SOURCE_DIR}/${room} ${scope} -fsyntax-only ${probe}
    RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_VARIABLE output)
  string(STRIP "${errors}" errors)
  if(expected STREQUAL "compiles")
    if(NOT status EQUAL 0)
      string(APPEND failures "${room}/ including ${header} should compile:\n${errors}\n")
    else()
      message(STATUS "${room}/ including ${header}: compiles")
    endif()
  else()
    # GCC: "fatal error: host/show.h: No such file or directory";
    # clang: "fatal error: 'host/show.h' file not found".
    string(REPLACE "." "[.]" header_pattern "${header}")
    string(REGEX MATCH "[^\n]*error[^\n]*${header_pattern}[^\n]*" line "${errors}")
    if(status EQUAL 0)
      string(APPEND failures "${room}/ including ${header} compiled: the room can reach it\n")
    elseif(NOT line)
      string(APPEND failures "${room}/ including ${header} failed without naming it:\n${errors}\n")
    else()
      message(STATUS "${room}/ including ${header}: refused: ${line}")
    endif()
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
