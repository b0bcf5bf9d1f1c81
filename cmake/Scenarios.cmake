# One CTest case per runner script in tests/scenarios/ (docs/automation.md): each runs
#   vellinor --headless --user-dir <its own folder> --script FILE
# in a user folder emptied just before, so no case sees another's (or an earlier run's) progress.
# A script may start with header comments that pick its data and first scene:
#   # data: tests/data        (a folder relative to the source tree; default: the game's data)
#   # scene: Runner           (default: the first scene of the build order)
#   # replay: replays/2.json  (after the script, scenario.NAME.replay plays this file of its user
#                              folder headless and must end in the clear it recorded)
file(GLOB VELLINOR_SCENARIOS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scenarios/*.txt)
foreach(script IN LISTS VELLINOR_SCENARIOS)
  get_filename_component(name ${script} NAME_WE)
  set(args)
  set(dataArgs)
  set(replay)
  file(STRINGS ${script} header REGEX "^# (data|scene|replay): ")
  foreach(line IN LISTS header)
    if(line MATCHES "^# data: *([^ ](.*[^ ])?) *$")
      set(dir ${CMAKE_SOURCE_DIR}/${CMAKE_MATCH_1})
      if(NOT EXISTS ${dir}/build-order.json)
        message(SEND_ERROR "${script}: \"# data: ${CMAKE_MATCH_1}\" is not a data folder (no build-order.json)")
      endif()
      list(APPEND args --data ${dir})
      list(APPEND dataArgs --data ${dir})
    elseif(line MATCHES "^# scene: *([^ ](.*[^ ])?) *$")
      list(APPEND args --scene "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^# replay: *([^ ](.*[^ ])?) *$")
      set(replay ${CMAKE_MATCH_1})
    endif()
  endforeach()

  set(user ${CMAKE_BINARY_DIR}/scenario-users/${name})
  add_test(NAME "scenario.${name}.fresh-user-folder"
           COMMAND ${CMAKE_COMMAND} -E rm -rf ${user})
  set_tests_properties("scenario.${name}.fresh-user-folder" PROPERTIES FIXTURES_SETUP "scenario.${name}")
  add_test(NAME "scenario.${name}"
           COMMAND $<TARGET_FILE:vellinor> --headless --user-dir ${user} ${args} --script ${script})
  set_tests_properties("scenario.${name}" PROPERTIES
    FIXTURES_REQUIRED "scenario.${name}"
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy"
    TIMEOUT 600)
  if(replay)
    set_tests_properties("scenario.${name}" PROPERTIES FIXTURES_SETUP "scenario.${name}.recorded")
    add_test(NAME "scenario.${name}.replay"
             COMMAND $<TARGET_FILE:vellinor> --headless ${dataArgs} --replay ${user}/${replay})
    set_tests_properties("scenario.${name}.replay" PROPERTIES
      FIXTURES_REQUIRED "scenario.${name}.recorded"
      ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy"
      TIMEOUT 600)
  endif()
endforeach()
