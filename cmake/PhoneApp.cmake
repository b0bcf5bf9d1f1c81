# The game as a phone runs it, from the libraries of cmake/PhoneDeps.cmake:
#   Android  libmain.so, which SDL's Java activity loads and starts through SDL_main; the Gradle
#            project in android/ builds it through this file (externalNativeBuild) and packs the
#            bundle as the app's assets
#   iOS      Vellinor.app, SDL2main's main() starting SDL_main, with the bundle's data, music and
#            font copied into the app as its resources
# The bundle comes from a desktop build (cmake/Bundle.cmake, build/release/bundle): the music is
# rendered with FluidSynth and the font taken from Debian's fonts-comfortaa, neither of which a
# phone toolchain has. VELLINOR_BUNDLE_DIR points at it.
set(VELLINOR_BUNDLE_DIR "${CMAKE_SOURCE_DIR}/build/release/bundle" CACHE PATH
    "The packed data, music and font, made by a desktop build (cmake --build --preset release)")
if(NOT EXISTS "${VELLINOR_BUNDLE_DIR}/index.txt")
  message(FATAL_ERROR "No packed game files in VELLINOR_BUNDLE_DIR (\"${VELLINOR_BUNDLE_DIR}\"): build the desktop "
                      "release preset first (it makes build/release/bundle). See docs/porting.md.")
endif()

if(ANDROID)
  add_library(main SHARED src/app/main.cpp)
  target_link_libraries(main PRIVATE vellinor_app android log)
  # Gradle takes the bundle as the assets (android/app/build.gradle reads this file's folder too).
else()
  enable_language(OBJCXX)
  set(VELLINOR_IOS_TEAM "" CACHE STRING "The Apple developer team that signs the app")
  add_executable(vellinor MACOSX_BUNDLE src/app/main.cpp)
  target_link_libraries(vellinor PRIVATE vellinor_app SDL2::SDL2main "-framework UIKit" "-framework GameController"
                                         "-framework CoreMotion" "-framework AVFoundation" "-framework CoreHaptics")
  set_target_properties(vellinor PROPERTIES
    OUTPUT_NAME "Vellinor"
    MACOSX_BUNDLE_INFO_PLIST "${CMAKE_SOURCE_DIR}/cmake/ios/Info.plist.in"
    MACOSX_BUNDLE_GUI_IDENTIFIER "com.tallowick.vellinor"
    MACOSX_BUNDLE_BUNDLE_NAME "Vellinor"
    MACOSX_BUNDLE_SHORT_VERSION_STRING "${PROJECT_VERSION}"
    MACOSX_BUNDLE_BUNDLE_VERSION "${PROJECT_VERSION}"
    XCODE_ATTRIBUTE_TARGETED_DEVICE_FAMILY "1,2"
    XCODE_ATTRIBUTE_DEVELOPMENT_TEAM "${VELLINOR_IOS_TEAM}")
  # The packed files beside the program, where SDL_GetBasePath() finds them.
  add_custom_command(TARGET vellinor POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${VELLINOR_BUNDLE_DIR}/data" "$<TARGET_BUNDLE_CONTENT_DIR:vellinor>/data"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${VELLINOR_BUNDLE_DIR}/music" "$<TARGET_BUNDLE_CONTENT_DIR:vellinor>/music"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${VELLINOR_BUNDLE_DIR}/fonts" "$<TARGET_BUNDLE_CONTENT_DIR:vellinor>/fonts"
    COMMENT "Copying data, music and font into Vellinor.app")
endif()
