# The text atlases as embedded, and the writer overlay over atlases made by the test.
vantorel_test(atlas_test atlas_test.cpp UNIT)
vantorel_test(writer_test writer_test.cpp GL)

# The atlas maker draws byte for byte the same pictures when run again.
if(NOT CMAKE_CROSSCOMPILING)
  set(again ${CMAKE_CURRENT_BINARY_DIR}/atlas_again)
  file(MAKE_DIRECTORY ${again})
  add_test(NAME atlas_maker_repeats_itself
    COMMAND sh -c "\"$0\" \"$1\" \"$2\" && cmp \"$1\" \"$3\" && cmp \"$2\" \"$4\""
      $<TARGET_FILE:vantorel_atlas> ${again}/a.rgba ${again}/b.rgba ${VANTOREL_ATLAS_A} ${VANTOREL_ATLAS_B})
endif()
