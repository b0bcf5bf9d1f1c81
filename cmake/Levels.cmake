# One CTest case per level scene in data/scenes/ (the scenes named by a number): each runs the level
# checker's fast form,
#   vellinor --check-levels N --jitter 4 --shortcuts 4 --jobs 1
# which plays the bare level, every solution (exact, nudged and 4 times jittered), every wrong
# placement and 4 random shortcut attempts through the game's own pointer input, in fresh in-memory
# worlds (docs/automation.md). CTest runs the levels side by side, so each case keeps to one job.
# `ctest -R level\.` runs them; the full check (docs/level-quality.md) is run by hand.
file(GLOB VELLINOR_LEVEL_SCENES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/scenes/*.json)
foreach(scene IN LISTS VELLINOR_LEVEL_SCENES)
  get_filename_component(name ${scene} NAME_WE)
  if(NOT name MATCHES "^[0-9]+$")
    continue()
  endif()
  add_test(NAME "level.${name}"
           COMMAND $<TARGET_FILE:vellinor> --data ${CMAKE_SOURCE_DIR}/data --check-levels ${name} --jitter 4 --shortcuts 4 --jobs 1)
  set_tests_properties("level.${name}" PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy"
    TIMEOUT 300)
endforeach()
