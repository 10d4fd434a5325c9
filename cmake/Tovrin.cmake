# Every source folder is one static library made of the .cpp files it holds, so adding a class never
# means editing a build file. Folders without sources yet give an interface library.
#
# The layers are kept by the include paths. A library's include root holds a link to its own folder and
# nothing else (build/include/tovrin_model/model -> src/model), and it reaches the headers of the layers
# below through the libraries it links (DEPS), so `#include "model/Bar.h"` is found in the model and
# above, and an include of a layer above the library is not found at all.
function(tovrin_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${ex}")
    endforeach()
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
    set(root "${PROJECT_BINARY_DIR}/include/${name}")
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC "${root}")
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${root}")
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# One GoogleTest executable per test folder. CTest runs it whole, or cut by GoogleTest's own sharding into
# SHARDS parts (test_layout.2of4) that run side by side: a sanitized Qt program takes longer to start than
# most cases take to run, so starting one per case cost most of the test run. A part's output names every
# case it runs and, at its end, those that failed; after a crash or a timeout the last case begun is the
# one. TIMEOUT bounds one part, in seconds: by default 600, about twice the slowest single cases under the
# sanitizers on a busy machine. GUI selects a main that makes a QApplication (widgets, fonts, clipboard);
# otherwise a QCoreApplication.
function(tovrin_test name)
    cmake_parse_arguments(ARG "GUI" "SHARDS;TIMEOUT" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE tovrin_test_main_gui)
    else()
        target_link_libraries(${name} PRIVATE tovrin_test_main_core)
    endif()
    target_link_libraries(${name} PRIVATE tovrin_test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        TOVRIN_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
        TOVRIN_TEST_RESOURCES="${PROJECT_SOURCE_DIR}/resources")
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS 1)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
        if(ARG_SHARDS EQUAL 1)
            set(test ${name})
        else()
            math(EXPR number "${index} + 1")
            set(test "${name}.${number}of${ARG_SHARDS}")
        endif()
        add_test(NAME ${test} COMMAND ${name})
        set_tests_properties(${test} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TOVRIN_RESOURCES=${PROJECT_SOURCE_DIR}/resources;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
endfunction()

# A libFuzzer entry point. With TOVRIN_FUZZ it becomes a fuzzer; in every build it also becomes a replay
# program that CTest runs over the seed corpus in fuzz/corpus/<name>, so the corpus stays a regression test.
function(tovrin_fuzz_target name source)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_executable(fuzz_${name}_replay ${source} "${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp")
    target_link_libraries(fuzz_${name}_replay PRIVATE ${ARG_DEPS})
    add_test(NAME fuzz_replay_${name}
        COMMAND fuzz_${name}_replay "${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}")
    set_tests_properties(fuzz_replay_${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(TOVRIN_FUZZ)
        add_executable(fuzz_${name} ${source})
        target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
        target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
        # Parts that only libFuzzer can run (a custom mutator) are built for the fuzzer alone.
        target_compile_definitions(fuzz_${name} PRIVATE TOVRIN_LIBFUZZER=1)
    endif()
endfunction()
