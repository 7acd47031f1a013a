# The platform-free core built for this machine: tests under AddressSanitizer
# and UBSan, and the libFuzzer targets when the compiler is clang.
file(GLOB POSIX_SOURCES CONFIGURE_DEPENDS core/*_posix.cpp)
if(ZELVAN_SANITIZE AND NOT MSVC)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
add_library(zelvan_core STATIC ${CORE_SOURCES} ${POSIX_SOURCES})
target_include_directories(zelvan_core PUBLIC ${CMAKE_SOURCE_DIR}/core)

# The platform-free benchmark (the README's native sort figures), built with
# its own copy of the core and without the sanitizers, whose checks would
# weigh on the two sorts unevenly. Run: build/native/sort_bench
add_executable(sort_bench bench/sort_bench.cpp ${CORE_SOURCES} ${POSIX_SOURCES})
set_property(TARGET sort_bench PROPERTY COMPILE_OPTIONS -O2)
set_property(TARGET sort_bench PROPERTY LINK_OPTIONS "")
target_include_directories(sort_bench PRIVATE ${CMAKE_SOURCE_DIR}/core)

if(ZELVAN_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
    file(GLOB NATIVE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*_test.cpp)
    foreach(src ${NATIVE_TESTS})
        get_filename_component(name ${src} NAME_WE)
        add_executable(native_${name} ${src})
        target_link_libraries(native_${name} PRIVATE zelvan_core GTest::gtest GTest::gtest_main)
        gtest_discover_tests(native_${name} PROPERTIES TIMEOUT 300)
    endforeach()
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    file(GLOB FUZZERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
    foreach(src ${FUZZERS})
        get_filename_component(name ${src} NAME_WE)
        add_executable(${name} ${src})
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${name} PRIVATE zelvan_core)
        # CI replays the stored corpus only; long runs are made by hand.
        string(REGEX REPLACE "_fuzz$" "" corpus ${name})
        if(EXISTS ${CMAKE_SOURCE_DIR}/fuzz/corpus/${corpus})
            add_test(NAME replay_${name} COMMAND ${name} -runs=0 ${CMAKE_SOURCE_DIR}/fuzz/corpus/${corpus})
        endif()
    endforeach()
endif()
