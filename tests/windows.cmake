# The cross-built show under Wine on a private Xvfb display (tests/windows_smoke.sh).
# Registered only when the executable is named, e.g.
#   -DVANTOREL_WINDOWS_EXE=/work/main/build-windows/bin/vantorel.exe
set(VANTOREL_WINDOWS_EXE "" CACHE FILEPATH "Cross-built vantorel.exe for the Wine smoke test")
if(VANTOREL_WINDOWS_EXE)
  add_test(NAME windows_smoke
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows_smoke.sh ${VANTOREL_WINDOWS_EXE})
  # Wine and the software rasteriser keep both cores busy; key presses and the picture
  # check are steadier without other suites beside them.
  set_tests_properties(windows_smoke PROPERTIES TIMEOUT 400 PROCESSORS 2 LABELS windows
                       RESOURCE_LOCK x_server ENVIRONMENT WINE_PREFIX_CACHE=${CMAKE_BINARY_DIR}/wine-prefix)
endif()

# The cross-built vantorel-live.exe under Wine, with the shaders beside it as in the zip
# (tests/live_wine.sh). Registered only when the executable is named, e.g.
#   -DVANTOREL_WINDOWS_LIVE_EXE=/work/main/build-windows/bin/vantorel-live.exe
set(VANTOREL_WINDOWS_LIVE_EXE "" CACHE FILEPATH "Cross-built vantorel-live.exe for the Wine live test")
if(VANTOREL_WINDOWS_LIVE_EXE)
  # Its still is checked against the exporter's frame when the exporter is built.
  set(live_wine_export "")
  if(TARGET vantorel-export)
    set(live_wine_export $<TARGET_FILE:vantorel-export>)
  endif()
  add_test(NAME windows_live
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/live_wine.sh ${VANTOREL_WINDOWS_LIVE_EXE} ${CMAKE_SOURCE_DIR}/shaders
                   ${live_wine_export})
  set_tests_properties(windows_live PROPERTIES TIMEOUT 400 PROCESSORS 2 LABELS windows
                       RESOURCE_LOCK x_server ENVIRONMENT WINE_PREFIX_CACHE=${CMAKE_BINARY_DIR}/wine-prefix)
endif()
