# One CTest case per level scene in data/scenes/ (the scenes named by a number): each runs
#   vellinor --check-golden N
# which plays every solution of the level and compares where each body stands, every 10 physics
# steps and at the clear, with data/golden/N.json (docs/automation.md). A level without its golden
# file fails. `ctest -R golden` runs them; `vellinor --accept-golden N` writes a file afresh.
file(GLOB VELLINOR_GOLDEN_SCENES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/scenes/*.json)
foreach(scene IN LISTS VELLINOR_GOLDEN_SCENES)
  get_filename_component(name ${scene} NAME_WE)
  if(NOT name MATCHES "^[0-9]+$")
    continue()
  endif()
  add_test(NAME "golden.${name}" COMMAND $<TARGET_FILE:vellinor> --data ${CMAKE_SOURCE_DIR}/data --check-golden ${name})
  set_tests_properties("golden.${name}" PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy"
    TIMEOUT 300)
endforeach()
