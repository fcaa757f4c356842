# The rooms' include scopes. No target sees the whole source tree: each room library
# exposes a folder of the build tree that holds only links to the room's own folders
# (scope/audio/audio -> <source>/audio), so "audio/clock.h" is found through it and a
# header of a room the library does not link is not found at all. The compiler then
# stops at the include that points the wrong way and names it.

# vantorel_scope(SCOPE FOLDER...): makes the scope folder SCOPE with a link to each source
# FOLDER (a path inside the source tree, such as audio or tools/common); returns nothing,
# the folder is ${CMAKE_BINARY_DIR}/scope/SCOPE.
function(vantorel_scope scope)
  set(root ${CMAKE_BINARY_DIR}/scope/${scope})
  foreach(folder IN LISTS ARGN)
    set(link ${root}/${folder})
    cmake_path(GET link PARENT_PATH parent)
    file(MAKE_DIRECTORY ${parent})
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} points_to)
      if(points_to STREQUAL ${CMAKE_SOURCE_DIR}/${folder})
        continue()
      endif()
      file(REMOVE ${link})
    endif()
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
  endforeach()
endfunction()

# vantorel_room(TARGET SCOPE [PUBLIC|PRIVATE|INTERFACE]): TARGET's sources and those that
# link it include the headers of SCOPE (PUBLIC by default).
function(vantorel_room target scope)
  set(visibility PUBLIC)
  if(ARGC GREATER 2)
    set(visibility ${ARGV2})
  endif()
  if(NOT IS_DIRECTORY ${CMAKE_BINARY_DIR}/scope/${scope})
    message(FATAL_ERROR "no scope ${scope}: make it with vantorel_scope first")
  endif()
  target_include_directories(${target} ${visibility} ${CMAKE_BINARY_DIR}/scope/${scope})
endfunction()
