# One short monkey run in every build (docs/reliability.md): a fixed seed, a fresh user folder,
# a few seconds of game time through the title, the level select and a level. The long runs
# over many seeds are by hand (scripts/monkey.sh), under the sanitizer build.
set(user ${CMAKE_BINARY_DIR}/monkey-users/short)
add_test(NAME monkey.short.fresh-user-folder COMMAND ${CMAKE_COMMAND} -E rm -rf ${user})
set_tests_properties(monkey.short.fresh-user-folder PROPERTIES FIXTURES_SETUP monkey.short)
add_test(NAME monkey.short COMMAND $<TARGET_FILE:vellinor> --headless --user-dir ${user} --monkey 4 --seconds 40)
set_tests_properties(monkey.short PROPERTIES FIXTURES_REQUIRED monkey.short
                     ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy" TIMEOUT 600)
