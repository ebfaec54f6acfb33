# Draws the window and its dialogs with glintrow-window-shots and compares the hashes of
# their pixels with the committed list: at 100 % nothing may change by a single pixel.
# The game's files are copied without SCORE.DAT, so a developer's own settings (pictures,
# gem symbols) play no part.
#   cmake -DSHOTS=<tool> -DGAME=<game folder> -DOUT=<scratch folder> -DEXPECTED=<list> -P window_shots.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/game)
file(GLOB files LIST_DIRECTORIES false ${GAME}/*)
foreach(f ${files})
  get_filename_component(name ${f} NAME)
  if(NOT name STREQUAL "SCORE.DAT")
    file(COPY ${f} DESTINATION ${OUT}/game)
  endif()
endforeach()
execute_process(COMMAND ${SHOTS} ${OUT}/game ${OUT}/pictures
                OUTPUT_VARIABLE actual RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "glintrow-window-shots failed (${result})")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "The window's pictures at 100 % changed (pictures in ${OUT}/pictures).\n"
                      "Expected:\n${expected}\nNow:\n${actual}\n"
                      "When the change is meant, put the new lines in ${EXPECTED}.")
endif()
