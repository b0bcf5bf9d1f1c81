# The files a phone build carries, packed at build time into ${CMAKE_BINARY_DIR}/bundle:
#   data/    the game's data folder as it stands
#   music/   the rendered tunes (.ogg), which the game finds beside the data folder
#   fonts/   Comfortaa Bold and its licence (a phone has no system copy of it)
#   index.txt  one line per file, "<sha256> <path>": the Android build unpacks its assets by it
# The iOS build copies the folder into the app bundle, the Android build takes it as its assets
# (docs/porting.md). On a desktop it is built too, and a test plays the game from it.
set(VELLINOR_BUNDLE_DIR "${CMAKE_BINARY_DIR}/bundle")
set(VELLINOR_FONT_FILE "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf" CACHE FILEPATH
    "The game's font, packed for the phones (Debian: fonts-comfortaa)")
set(VELLINOR_FONT_LICENSE "/usr/share/doc/fonts-comfortaa/copyright" CACHE FILEPATH
    "The font's licence, packed beside it")
if(NOT EXISTS "${VELLINOR_FONT_FILE}")
  message(FATAL_ERROR "No font at ${VELLINOR_FONT_FILE}: install fonts-comfortaa (scripts/setup.sh) or set VELLINOR_FONT_FILE")
endif()

file(GLOB_RECURSE VELLINOR_DATA_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/*")
add_custom_command(
  OUTPUT "${VELLINOR_BUNDLE_DIR}/index.txt"
  COMMAND ${CMAKE_COMMAND} "-DDATA=${CMAKE_SOURCE_DIR}/data" "-DMUSIC=${VELLINOR_MUSIC_DIR}"
          "-DFONT=${VELLINOR_FONT_FILE}" "-DFONT_LICENSE=${VELLINOR_FONT_LICENSE}" "-DOUT=${VELLINOR_BUNDLE_DIR}"
          -P "${CMAKE_SOURCE_DIR}/cmake/StageBundle.cmake"
  DEPENDS ${VELLINOR_DATA_FILES} ${VELLINOR_MUSIC_FILES} "${VELLINOR_FONT_FILE}" "${CMAKE_SOURCE_DIR}/cmake/StageBundle.cmake"
  COMMENT "Packing data, music and font into bundle/"
  VERBATIM)
add_custom_target(vellinor_bundle ALL DEPENDS "${VELLINOR_BUNDLE_DIR}/index.txt")
if(TARGET vellinor_music)
  add_dependencies(vellinor_bundle vellinor_music)
endif()
