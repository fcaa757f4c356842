# Build-time generators (shader assembler, composer, atlas maker) run on the build machine.
# In a native build they are built here; in a cross build they come from a native build
# whose tool folder is named by VANTOREL_HOST_TOOLS_DIR.
set(VANTOREL_HOST_TOOLS_DIR "" CACHE PATH "Folder with natively built generators (cross builds only)")

function(vantorel_host_tool name)
  if(CMAKE_CROSSCOMPILING)
    if(NOT VANTOREL_HOST_TOOLS_DIR)
      message(FATAL_ERROR "cross build: set VANTOREL_HOST_TOOLS_DIR to a native build's bin folder")
    endif()
    add_executable(${name} IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${VANTOREL_HOST_TOOLS_DIR}/${name})
  else()
    add_executable(${name} ${ARGN})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
endfunction()
