# The game's music: each data/music/NAME.txt is rendered at build time into
# ${CMAKE_BINARY_DIR}/music/NAME.ogg by tools/music_render (FluidSynth + the General MIDI
# soundfont + libvorbisenc). The game only loads the .ogg files; it never renders at run time.

set(VELLINOR_SOUNDFONT "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3" CACHE FILEPATH
    "General MIDI soundfont the music is rendered with (Debian: musescore-general-soundfont-small)")
if(NOT EXISTS "${VELLINOR_SOUNDFONT}")
  message(FATAL_ERROR "No soundfont at ${VELLINOR_SOUNDFONT}: install musescore-general-soundfont-small "
                      "(scripts/setup.sh) or set VELLINOR_SOUNDFONT")
endif()

# The renderer is built from its own few sources, not the whole engine library, so that editing
# engine code does not make every tune render again.
# vorbisenc's and vorbisfile's pkg-config files leave out the core libraries they call into.
pkg_check_modules(VORBISCORE REQUIRED IMPORTED_TARGET vorbis ogg)

add_executable(music_render tools/music_render.cpp src/platform/audio/NoteFile.cpp src/platform/audio/Loudness.cpp)
target_include_directories(music_render PRIVATE src)
target_link_libraries(music_render PRIVATE PkgConfig::FLUIDSYNTH PkgConfig::VORBIS PkgConfig::VORBISCORE)

# --render-audio decodes the built .ogg files with vorbisfile.
target_link_libraries(vellinor_engine PRIVATE PkgConfig::VORBIS PkgConfig::VORBISCORE)

file(GLOB VELLINOR_TUNES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/music/*.txt")
set(VELLINOR_MUSIC_DIR "${CMAKE_BINARY_DIR}/music")
set(VELLINOR_MUSIC_FILES "")
foreach(tune IN LISTS VELLINOR_TUNES)
  get_filename_component(name "${tune}" NAME_WE)
  set(ogg "${VELLINOR_MUSIC_DIR}/${name}.ogg")
  # One command per tune: only a tune whose file changed (or the renderer) renders again.
  add_custom_command(
    OUTPUT "${ogg}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${VELLINOR_MUSIC_DIR}"
    COMMAND music_render --quiet --soundfont "${VELLINOR_SOUNDFONT}" "${tune}" "${ogg}"
    DEPENDS "${tune}" music_render "${VELLINOR_SOUNDFONT}"
    COMMENT "Rendering music ${name}.ogg"
    VERBATIM)
  list(APPEND VELLINOR_MUSIC_FILES "${ogg}")
endforeach()

add_custom_target(vellinor_music ALL DEPENDS ${VELLINOR_MUSIC_FILES})
add_dependencies(vellinor vellinor_music)

# Start-up cost of the audio: synthesizing every effect (Google Benchmark).
if(VELLINOR_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(vellinor_audio_bench tools/audio_bench.cpp)
  target_link_libraries(vellinor_audio_bench PRIVATE vellinor_engine benchmark::benchmark benchmark::benchmark_main)
endif()
