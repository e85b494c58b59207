# JUCE's module targets are INTERFACE libraries that compile their sources into every
# target that links them. We compile the modules once, into the static library
# orvek_juce, and give every other target only their include paths and definitions,
# so the program and every test binary link the same JUCE objects.

add_library(orvek_juce STATIC)

target_link_libraries(orvek_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_cryptography
    PUBLIC
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        juce::juce_recommended_config_flags)

pkg_check_modules(ORVEK_ZLIB REQUIRED IMPORTED_TARGET zlib)
target_link_libraries(orvek_juce PUBLIC PkgConfig::ORVEK_ZLIB)

# The interface's typeface asks fontconfig which installed font has a character its main font lacks.
pkg_check_modules(ORVEK_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(orvek_juce PUBLIC PkgConfig::ORVEK_FONTCONFIG)

target_compile_definitions(orvek_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STANDALONE_APPLICATION=1
        JUCE_APPLICATION_NAME_STRING="Velmora Style Ardeno"
        JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")

# Hand the modules' include paths and definitions on to the targets that link us,
# without their sources.
target_include_directories(orvek_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:orvek_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(orvek_juce INTERFACE
    $<TARGET_PROPERTY:orvek_juce,COMPILE_DEFINITIONS>)

set_target_properties(orvek_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
