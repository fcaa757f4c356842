# Build-time generators (shader assembler, composer, atlas maker) run on the build machine.
# In a native build they are built here, unless VANTOREL_HOST_TOOLS_DIR names another native
# build's tool folder to take them from (test.sh's sanitizer build and release.sh's Linux
# build take the test build's). A cross build always takes them from a native build.
set(VANTOREL_HOST_TOOLS_DIR "" CACHE PATH "Folder with natively built generators (needed by cross builds)")
if(CMAKE_CROSSCOMPILING AND NOT VANTOREL_HOST_TOOLS_DIR)
  message(FATAL_ERROR "cross build: set VANTOREL_HOST_TOOLS_DIR to a native build's bin folder")
endif()
# Whether this build makes the generators itself.
if(VANTOREL_HOST_TOOLS_DIR)
  set(VANTOREL_BUILDS_HOST_TOOLS OFF)
else()
  set(VANTOREL_BUILDS_HOST_TOOLS ON)
endif()

# A generator's program: built here, or the one in VANTOREL_HOST_TOOLS_DIR. Rules that run it
# depend on $<TARGET_FILE:name> as well, so that a new program there runs them again.
function(vantorel_host_tool name)
  if(VANTOREL_BUILDS_HOST_TOOLS)
    add_executable(${name} ${ARGN})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  else()
    add_executable(${name} IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${VANTOREL_HOST_TOOLS_DIR}/${name})
  endif()
endfunction()
