# One CTest case per level scene in data/scenes/ (the scenes named by a number): each runs
#   vellinor --check-levels N
# which plays the bare level and every solution of the level's "Solution" object through the
# game's own pointer input, in fresh in-memory worlds (docs/automation.md). `ctest -R level\.` runs them.
file(GLOB VELLINOR_LEVEL_SCENES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/scenes/*.json)
foreach(scene IN LISTS VELLINOR_LEVEL_SCENES)
  get_filename_component(name ${scene} NAME_WE)
  if(NOT name MATCHES "^[0-9]+$")
    continue()
  endif()
  add_test(NAME "level.${name}" COMMAND $<TARGET_FILE:vellinor> --data ${CMAKE_SOURCE_DIR}/data --check-levels ${name} --jitter 0 --shortcuts 0 --jobs 1)
  set_tests_properties("level.${name}" PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy"
    TIMEOUT 300)
endforeach()
