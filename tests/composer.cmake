# The soundtrack composer: its building blocks, its score and the embedded render.
if(TARGET vantorel_synth)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
  vantorel_test(composer_test composer_test.cpp UNIT)
  target_link_libraries(composer_test PRIVATE vantorel_synth PkgConfig::EBUR128)
endif()
