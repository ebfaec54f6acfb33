# Fails when a file includes across the layers: the engine may include only itself
# and the standard library; store, render and audio never include the app, and
# nothing but the app includes another subsystem beside the engine.
#   cmake -DSOURCE_DIR=<checkout> -P tests/layers.cmake
set(problems "")

# Files whose names match ARGV2, if given, are left to a check of their own.
function(check_folder folder allowed_pattern)
  file(GLOB files ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp)
  foreach(file ${files})
    get_filename_component(base ${file} NAME)
    if(ARGC GREATER 2 AND base MATCHES "${ARGV2}")
      continue()
    endif()
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" target "${line}")
      if(NOT target MATCHES "${allowed_pattern}")
        file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
        set(problems "${problems}\n  ${name}: #include ${target}" PARENT_SCOPE)
        set(problems "${problems}\n  ${name}: #include ${target}")
      endif()
    endforeach()
  endforeach()
endfunction()

# Standard headers are bare lower-case names (<array>, <cstdint>); the engine's own
# headers are named without a folder or with engine/.
check_folder(engine "^(<[a-z_]+>|\"[a-z_]+\\.h\"|\"engine/[a-z_]+\\.h\")")
# Below the app: anything but the app's headers (and no other subsystem's, except
# the engine's types, for the renderer, and the names of the game's files, which the
# store keeps).
check_folder(store "^(<.*>|\"[a-z_]+\\.h\"|\"store/.*\")")
check_folder(audio "^(<.*>|\"[a-z_]+\\.h\"|\"audio/.*\")")
check_folder(render "^(<.*>|\"[a-z_]+\\.h\"|\"render/.*\"|\"engine/.*\"|\"store/game_files\\.h\")")
# The network game: the engine, ENet and the standard library; no Qt (whose headers
# are capitalised), nothing of the window.
check_folder(net "^(<[a-z_]+>|<[a-z_]+\\.h>|<enet/enet\\.h>|\"[a-z_]+\\.h\"|\"net/[a-z_]+\\.h\"|\"engine/[a-z_]+\\.h\")")

# Replays: the recorder, the file and the player stand on the engine alone, so tools
# and tests replay games with nothing else; only the folder of replay files uses the
# store's careful writer.
check_folder(replay "^(<[a-z_]+>|\"replay/[a-z_]+\\.h\"|\"engine/[a-z_]+\\.h\")" "^replay_folder\\.")
file(GLOB replay_folder_files ${SOURCE_DIR}/src/replay/replay_folder.*)
foreach(file ${replay_folder_files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" target "${line}")
    if(NOT target MATCHES "^(<[a-z_]+>|\"replay/[a-z_]+\\.h\"|\"engine/[a-z_]+\\.h\"|\"store/[a-z_0-9]+\\.h\")")
      file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
      set(problems "${problems}\n  ${name}: #include ${target}")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "includes that cross the layers:${problems}")
endif()
message(STATUS "the layers hold")
