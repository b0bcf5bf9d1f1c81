# The libraries of a phone build, made from their upstream source releases alongside the game (the
# Debian packages the desktop uses are for the desktop; their +dfsg sources lack the bundled
# FreeType, HarfBuzz and decoders). VELLINOR_PHONE_DEPS names a folder holding, unpacked:
#   SDL2/        SDL2-2.26.5           https://github.com/libsdl-org/SDL/releases
#   SDL2_image/  SDL2_image-2.6.3      https://github.com/libsdl-org/SDL_image/releases
#   SDL2_ttf/    SDL2_ttf-2.20.1       https://github.com/libsdl-org/SDL_ttf/releases
#   SDL2_mixer/  SDL2_mixer-2.6.2      https://github.com/libsdl-org/SDL_mixer/releases
#   box2d/       box2d 2.4.1           https://github.com/erincatto/box2d/releases
#   json/        nlohmann json 3.11.2  https://github.com/nlohmann/json/releases
# (the versions Debian 12 ships, so a phone plays what the desktop tests). Nothing of them is kept
# in this repository. docs/porting.md says how to fetch them.
set(VELLINOR_PHONE_DEPS "" CACHE PATH "Folder with the unpacked sources of SDL2, SDL2_image, SDL2_ttf, SDL2_mixer, box2d and json")
foreach(dep SDL2 SDL2_image SDL2_ttf SDL2_mixer box2d json)
  if(NOT EXISTS "${VELLINOR_PHONE_DEPS}/${dep}/CMakeLists.txt")
    message(FATAL_ERROR "A phone build needs the sources of its libraries: no ${dep} in VELLINOR_PHONE_DEPS "
                        "(\"${VELLINOR_PHONE_DEPS}\"). See docs/porting.md, \"The libraries\".")
  endif()
endforeach()

# Everything is linked into libmain.so on Android, so the static libraries are built position-independent.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Android loads SDL as libSDL2.so (SDLActivity.getLibraries); iOS links everything into the app.
if(ANDROID)
  set(BUILD_SHARED_LIBS ON)
  set(SDL_SHARED ON CACHE BOOL "" FORCE)
  set(SDL_STATIC OFF CACHE BOOL "" FORCE)
else()
  set(BUILD_SHARED_LIBS OFF)
  set(SDL_SHARED OFF CACHE BOOL "" FORCE)
  set(SDL_STATIC ON CACHE BOOL "" FORCE)
endif()
set(SDL_TEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${VELLINOR_PHONE_DEPS}/SDL2" deps/SDL2 EXCLUDE_FROM_ALL)
if(NOT ANDROID)
  add_library(SDL2::SDL2 ALIAS SDL2-static)
endif()

# Pictures: SVG (built in) and PNG (stb, and miniz for screenshots); nothing else is loaded.
set(SDL2IMAGE_VENDORED OFF CACHE BOOL "" FORCE)
set(SDL2IMAGE_SAMPLES OFF CACHE BOOL "" FORCE)
foreach(format AVIF JXL TIF WEBP JPG BMP GIF LBM PCX PNM QOI TGA XCF XPM XV)
  set(SDL2IMAGE_${format} OFF CACHE BOOL "" FORCE)
endforeach()
set(SDL2IMAGE_PNG ON CACHE BOOL "" FORCE)
set(SDL2IMAGE_SVG ON CACHE BOOL "" FORCE)
add_subdirectory("${VELLINOR_PHONE_DEPS}/SDL2_image" deps/SDL2_image EXCLUDE_FROM_ALL)

# Text: FreeType and HarfBuzz from the release's external/ folder.
set(SDL2TTF_VENDORED ON CACHE BOOL "" FORCE)
set(SDL2TTF_SAMPLES OFF CACHE BOOL "" FORCE)
add_subdirectory("${VELLINOR_PHONE_DEPS}/SDL2_ttf" deps/SDL2_ttf EXCLUDE_FROM_ALL)

# Sound: WAV and Ogg Vorbis (stb_vorbis, built in) are all the game plays.
set(SDL2MIXER_VENDORED ON CACHE BOOL "" FORCE)
set(SDL2MIXER_SAMPLES OFF CACHE BOOL "" FORCE)
foreach(format CMD FLAC MOD MIDI MP3 OPUS)
  set(SDL2MIXER_${format} OFF CACHE BOOL "" FORCE)
endforeach()
set(SDL2MIXER_VORBIS STB CACHE STRING "" FORCE)
add_subdirectory("${VELLINOR_PHONE_DEPS}/SDL2_mixer" deps/SDL2_mixer EXCLUDE_FROM_ALL)

set(BOX2D_BUILD_UNIT_TESTS OFF CACHE BOOL "" FORCE)
set(BOX2D_BUILD_TESTBED OFF CACHE BOOL "" FORCE)
set(BOX2D_BUILD_DOCS OFF CACHE BOOL "" FORCE)
set(BUILD_SHARED_LIBS OFF)  # box2d and the game's own libraries are linked into the game
add_subdirectory("${VELLINOR_PHONE_DEPS}/box2d" deps/box2d EXCLUDE_FROM_ALL)
if(NOT TARGET box2d::box2d)
  add_library(box2d::box2d ALIAS box2d)
endif()

set(JSON_BuildTests OFF CACHE BOOL "" FORCE)
add_subdirectory("${VELLINOR_PHONE_DEPS}/json" deps/json EXCLUDE_FROM_ALL)

# The libraries' own target names (their ::aliases differ between shared and static builds).
add_library(vellinor_deps_image INTERFACE)
target_link_libraries(vellinor_deps_image INTERFACE SDL2::SDL2 SDL2_image)
add_library(vellinor_deps_sdl INTERFACE)
target_link_libraries(vellinor_deps_sdl INTERFACE SDL2::SDL2 SDL2_image SDL2_ttf SDL2_mixer)

add_compile_definitions(VELLINOR_NO_RENDER_AUDIO $<$<STREQUAL:${CMAKE_SYSTEM_NAME},iOS>:VELLINOR_IOS>)
