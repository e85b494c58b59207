# For working on one part of the tree while another is half-written: sources whose path
# matches this regular expression are left out of every layer, test, benchmark and fuzz target.
set(ORVEK_EXCLUDE_SOURCES "" CACHE STRING "Regular expression of source paths to leave out of the build")

function(orvek_filter_sources var)
    if(ORVEK_EXCLUDE_SOURCES)
        set(list ${${var}})
        list(FILTER list EXCLUDE REGEX "${ORVEK_EXCLUDE_SOURCES}")
        set(${var} ${list} PARENT_SCOPE)
    endif()
endfunction()

# Warnings for our own code: -Wall -Wextra, and the build stays free of them.
add_library(orvek_warnings INTERFACE)
target_compile_options(orvek_warnings INTERFACE -Wall -Wextra -Wshadow -Wno-missing-field-initializers)

# Coverage instrumentation for fuzzing applies to our code only, not to JUCE.
add_library(orvek_fuzz_instrumentation INTERFACE)
if(ORVEK_FUZZ)
    target_compile_options(orvek_fuzz_instrumentation INTERFACE -fsanitize=fuzzer-no-link)
endif()

# orvek_add_layer(<name> <dir> [DEPENDS layers...])
# One object library per folder of src/. A layer may use only the layers it names,
# which keeps the model free of formats, player and interface code at link time too.
function(orvek_add_layer name dir)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
        "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    list(FILTER sources EXCLUDE REGEX ".*/Main\\.cpp$")
    orvek_filter_sources(sources)
    set(cpp_sources ${sources})
    list(FILTER cpp_sources INCLUDE REGEX ".*\\.cpp$")
    if(NOT cpp_sources)
        return()   # a folder with nothing to compile yet
    endif()
    set(depends)
    foreach(dep IN LISTS ARG_DEPENDS)
        if(TARGET ${dep})
            list(APPEND depends ${dep})
        endif()
    endforeach()
    add_library(${name} OBJECT ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC orvek_juce ${depends}
                                  PRIVATE orvek_warnings orvek_fuzz_instrumentation)
    set_property(GLOBAL APPEND PROPERTY ORVEK_LAYERS ${name})
endfunction()

# The object files of those of the given layers that exist.
function(orvek_layer_objects out)
    set(objects)
    foreach(lib IN LISTS ARGN)
        if(TARGET ${lib})
            list(APPEND objects $<TARGET_OBJECTS:${lib}>)
        endif()
    endforeach()
    set(${out} ${objects} PARENT_SCOPE)
endfunction()

# orvek_add_test_binary(<name> <dir> LINK <object libraries...> [LABELS labels...]
#                       [ONLY regex] [EXCEPT regex])
# A GoogleTest binary from the sources under tests/<dir> (those matching ONLY, without those
# matching EXCEPT). A binary labelled gui or program also gets the harness that runs the real
# program on an X server of its own (tests/support/ProgramUnderX.h); only gui ones need a
# display of their own.
function(orvek_add_test_binary name dir)
    cmake_parse_arguments(ARG "" "ONLY;EXCEPT" "LINK;LABELS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    if(ARG_ONLY)
        list(FILTER sources INCLUDE REGEX "${ARG_ONLY}")
    endif()
    if(ARG_EXCEPT)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCEPT}")
    endif()
    orvek_filter_sources(sources)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources} ${ORVEK_TEST_SUPPORT_SOURCES})
    orvek_layer_objects(objects ${ARG_LINK})
    target_sources(${name} PRIVATE ${objects})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${name} PRIVATE orvek_juce orvek_warnings GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        ORVEK_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/../shared/fixtures/styles"
        ORVEK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        ORVEK_BINARY_DIR="${PROJECT_BINARY_DIR}")
    set(labels ${ARG_LABELS})
    if(NOT labels)
        set(labels unit)
    endif()
    if("gui" IN_LIST labels OR "program" IN_LIST labels)
        target_sources(${name} PRIVATE ${ORVEK_X_HARNESS_SOURCES})
        find_package(X11 REQUIRED)
        target_link_libraries(${name} PRIVATE X11::X11)
        add_dependencies(${name} VelmoraStyleArdeno)
        target_compile_definitions(${name} PRIVATE ORVEK_PROGRAM_PATH="$<TARGET_FILE:VelmoraStyleArdeno>")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${labels}")
endfunction()
