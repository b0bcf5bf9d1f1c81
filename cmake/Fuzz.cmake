# Fuzz targets (fuzz/, docs/reliability.md). Each target is one function over one input.
#  - Normal builds: one driver, vellinor_fuzz, runs a target over every saved input of
#    fuzz/corpus/TARGET/; each target is a CTest case, fuzz.TARGET.
#  - VELLINOR_LIBFUZZER=ON (scripts/fuzz.sh, clang only): one libFuzzer binary per target,
#    fuzz_TARGET, with the whole project built for coverage, ASan and UBSan.
set(VELLINOR_FUZZ_TARGETS store leaderboard settings scene script notes recipe animation outline)
set(VELLINOR_FUZZ_SOURCES fuzz/Common.cpp fuzz/StoreFuzz.cpp fuzz/TextFuzz.cpp fuzz/WorldFuzz.cpp)

if(VELLINOR_LIBFUZZER)
  foreach(t IN LISTS VELLINOR_FUZZ_TARGETS)
    add_executable(fuzz_${t} ${VELLINOR_FUZZ_SOURCES} fuzz/LibFuzzerMain.cpp)
    target_include_directories(fuzz_${t} PRIVATE fuzz)
    target_link_libraries(fuzz_${t} PRIVATE vellinor_app)
    target_compile_definitions(fuzz_${t} PRIVATE VELLINOR_FUZZ_ENTRY=fuzz::${t}Input)
    target_link_options(fuzz_${t} PRIVATE -fsanitize=fuzzer)
  endforeach()
else()
  add_executable(vellinor_fuzz ${VELLINOR_FUZZ_SOURCES} fuzz/Driver.cpp)
  target_include_directories(vellinor_fuzz PRIVATE fuzz)
  target_link_libraries(vellinor_fuzz PRIVATE vellinor_app)
  foreach(t IN LISTS VELLINOR_FUZZ_TARGETS)
    add_test(NAME fuzz.${t} COMMAND vellinor_fuzz ${t} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${t})
    set_tests_properties(fuzz.${t} PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy" TIMEOUT 600)
  endforeach()
endif()
