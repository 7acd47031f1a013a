# The Windows program and its tests (run through Wine when cross-compiling).
enable_language(RC)
if(MINGW)
    # One self-contained exe: no libgcc, libstdc++ or winpthread DLL.
    add_link_options(-static -static-libgcc -static-libstdc++)
    add_link_options($<$<CONFIG:Release,MinSizeRel>:-s>)
endif()
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601 _WIN32_IE=0x0600)

# Three layers, each seeing only the headers below it, so the build itself
# keeps the core free of the stamp engine and the window side, and the
# engine free of the window side.
file(GLOB CORE_WIN_SOURCES CONFIGURE_DEPENDS core/*_win.cpp)
add_library(zelvan_core STATIC ${CORE_SOURCES} ${CORE_WIN_SOURCES})
target_include_directories(zelvan_core PUBLIC ${CMAKE_SOURCE_DIR}/core)
target_link_libraries(zelvan_core PUBLIC advapi32 kernel32)

file(GLOB STAMP_SOURCES CONFIGURE_DEPENDS stamp/*_win.cpp)
add_library(zelvan_stamp STATIC ${STAMP_SOURCES})
target_include_directories(zelvan_stamp PUBLIC ${CMAKE_SOURCE_DIR}/stamp)
target_link_libraries(zelvan_stamp PUBLIC zelvan_core)

# The version has one source, project(VERSION ...): the generated header
# carries it to the resource script and the window title, and the manifest
# is written from it too.
set(ZELVAN_RELEASE_VERSION ${PROJECT_VERSION} CACHE STRING "The product version text: the version, with the commit for an untagged release")
configure_file(${CMAKE_SOURCE_DIR}/cmake/version.h.in ${CMAKE_BINARY_DIR}/generated/zelvan_version.h @ONLY)
set(ZELVAN_MANIFEST_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
configure_file(${CMAKE_SOURCE_DIR}/ui/zelvan.manifest.in ${CMAKE_BINARY_DIR}/generated/zelvan.manifest @ONLY)

file(GLOB UI_SOURCES CONFIGURE_DEPENDS ui/*.cpp)
list(FILTER UI_SOURCES EXCLUDE REGEX "ui/winmain\\.cpp$")
add_library(zelvan_lib STATIC ${UI_SOURCES})
# The window side's own headers and the generated ones; those of core/ and
# stamp/ come with their libraries, and no other folder of the tree is seen.
target_include_directories(zelvan_lib PUBLIC ${CMAKE_SOURCE_DIR}/ui ${CMAKE_BINARY_DIR}/generated)
# shell32 (the properties sheet) and comdlg32 (Add files) are loaded at their
# first use instead of at start-up: with their imports at load time Wine
# loads five more DLLs before the window can show (about 20 ms of a 140 ms
# start, measured with bench/startup_bench). mingw links them through delay
# import libraries made by dlltool from the functions named in
# cmake/delayload/*.def (a function missing there is imported as usual).
if(MINGW)
    find_program(ZELVAN_DLLTOOL NAMES ${_CMAKE_TOOLCHAIN_PREFIX}dlltool x86_64-w64-mingw32-dlltool dlltool REQUIRED)
    set(DELAYED_LIBS)
    foreach(dll shell32 comdlg32)
        set(lib ${CMAKE_BINARY_DIR}/delayload/lib${dll}_delayed.a)
        add_custom_command(OUTPUT ${lib}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/delayload/tmp
            # dlltool leaves empty temporary files behind: they stay in the build folder.
            COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${CMAKE_BINARY_DIR}/delayload/tmp
                    ${ZELVAN_DLLTOOL} --input-def ${CMAKE_SOURCE_DIR}/cmake/delayload/${dll}.def --output-delaylib ${lib}
            DEPENDS ${CMAKE_SOURCE_DIR}/cmake/delayload/${dll}.def VERBATIM)
        add_custom_target(${dll}_delayed DEPENDS ${lib})
        add_library(zelvan_${dll}_delayed STATIC IMPORTED)
        set_target_properties(zelvan_${dll}_delayed PROPERTIES IMPORTED_LOCATION ${lib})
        add_dependencies(zelvan_${dll}_delayed ${dll}_delayed)
        list(APPEND DELAYED_LIBS zelvan_${dll}_delayed)
    endforeach()
    set(SHELL_LIBS ${DELAYED_LIBS} delayimp comdlg32 shell32)
else()
    set(SHELL_LIBS comdlg32 shell32 delayimp)
endif()
target_link_libraries(zelvan_lib PUBLIC zelvan_stamp zelvan_core comctl32 ${SHELL_LIBS} ole32 gdi32 user32 kernel32)

# Resources (icon group, version, manifest) go into the product and into
# every test program, so tests see the same common controls version.
set(ZELVAN_RC ${CMAKE_SOURCE_DIR}/ui/zelvan.rc)
set_source_files_properties(${ZELVAN_RC} PROPERTIES OBJECT_DEPENDS
    "${CMAKE_SOURCE_DIR}/ui/zelvan.ico;${CMAKE_BINARY_DIR}/generated/zelvan.manifest;${CMAKE_SOURCE_DIR}/ui/resource.h;${CMAKE_BINARY_DIR}/generated/zelvan_version.h")

add_executable(zelvan WIN32 ui/winmain.cpp ${ZELVAN_RC})
target_link_libraries(zelvan PRIVATE zelvan_lib)
# The exe is the same bytes whoever builds it where: no build folder in it
# (file names that __FILE__ and the like would carry) and no link time in
# its header. The tests keep their full paths: some find their data by them.
if(MINGW)
    foreach(target zelvan_core zelvan_stamp zelvan_lib zelvan)
        target_compile_options(${target} PRIVATE -ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
    endforeach()
    target_link_options(zelvan PRIVATE -Wl,--no-insert-timestamp)
elseif(MSVC)
    target_compile_options(zelvan PRIVATE /Brepro)
    target_link_options(zelvan PRIVATE /Brepro)
endif()
if(MSVC)
    # The manifest comes from the resource script.
    target_link_options(zelvan PRIVATE /MANIFEST:NO /DELAYLOAD:shell32.dll /DELAYLOAD:comdlg32.dll)
endif()

# The driver of the whole-program tests, also used by scripts/run.sh to find
# the window on a virtual display; it needs no test framework.
file(GLOB E2E_DRIVERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.cpp)
# They carry the program's resources: with the manifest's UTF-8 code page
# their file calls take and give names in any script, as the program's do.
foreach(src ${E2E_DRIVERS})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src} ${ZELVAN_RC})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/ui ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PRIVATE comctl32 shell32 user32 gdi32 kernel32)
endforeach()

if(ZELVAN_TESTS)
    if(EXISTS ${ZELVAN_GTEST_SOURCE}/CMakeLists.txt)
        set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
        add_subdirectory(${ZELVAN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
        set(GTEST_TARGETS gtest gtest_main)
    else()
        find_package(GTest REQUIRED)
        set(GTEST_TARGETS GTest::gtest GTest::gtest_main)
    endif()
    include(GoogleTest)
    file(GLOB WIN_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win/*_test.cpp)
    file(GLOB WIN_TEST_HELPERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win/support/*.cpp)
    # The test harness is compiled once and linked into every test program.
    add_library(win_test_support STATIC ${WIN_TEST_HELPERS})
    target_include_directories(win_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/win ${CMAKE_SOURCE_DIR}/tests/win/support)
    target_link_libraries(win_test_support PUBLIC zelvan_lib ${GTEST_TARGETS})
    set(FOCUS_TESTS infodlg_test addfiles_test)
    # One clipboard serves every process on the Wine desktop: tests that put
    # something on it and paste it take turns.
    set(CLIPBOARD_TESTS injection_test)
    foreach(src ${WIN_TESTS})
        get_filename_component(name ${src} NAME_WE)
        set(rc ${ZELVAN_RC})
        # One test program runs as on a Windows that ignores the UTF-8 code page.
        if(name STREQUAL "legacy_codepage_test")
            set(rc ${CMAKE_SOURCE_DIR}/tests/win/legacy/legacy.rc)
        endif()
        add_executable(win_${name} ${src} ${rc})
        target_link_libraries(win_${name} PRIVATE win_test_support)
        # Under Wine a window shown by any process takes the activation and
        # the keyboard focus from every other one on the desktop: tests that
        # need them run alone, the whole program for FOCUS_TESTS, elsewhere
        # every test whose name says "Focus".
        set(serial)
        set(filter "*")
        if(name IN_LIST FOCUS_TESTS)
            set(serial RUN_SERIAL TRUE)
        else()
            set(filter "-*Focus*")
            if(name IN_LIST CLIPBOARD_TESTS)
                set(serial RESOURCE_LOCK clipboard)
            endif()
        endif()
        # Discovery at test time: the Wine server is up by then.
        gtest_discover_tests(win_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}"
            PROPERTIES TIMEOUT 120 ENVIRONMENT "ZELVAN_BUILD=${CMAKE_BINARY_DIR}" ${serial})
        if(NOT name IN_LIST FOCUS_TESTS)
            gtest_discover_tests(win_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "*Focus*"
                PROPERTIES TIMEOUT 120 ENVIRONMENT "ZELVAN_BUILD=${CMAKE_BINARY_DIR}" RUN_SERIAL TRUE)
        endif()
    endforeach()

    # Whole-program tests: the real zelvan.exe under Wine, driven from outside.
    file(GLOB E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*_test.sh)
    # A script whose checks fall into parts that need different rights names
    # them in a line "# ctest parts: a b ..."; each part is a test of its own.
    # Exit code 77 means skipped: a check could not be made here.
    function(add_e2e_test test script part)
        add_test(NAME ${test} COMMAND bash ${script} $<TARGET_FILE:zelvan> ${CMAKE_BINARY_DIR})
        set_tests_properties(${test} PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE SKIP_RETURN_CODE 77
            ENVIRONMENT "ZELVAN_BUILD=${CMAKE_BINARY_DIR};E2E_PART=${part}")
    endfunction()
    foreach(script ${E2E_TESTS})
        get_filename_component(name ${script} NAME_WE)
        file(STRINGS ${script} parts REGEX "^# ctest parts: ")
        string(REGEX REPLACE "^# ctest parts: *" "" parts "${parts}")
        separate_arguments(parts)
        if(parts)
            foreach(part ${parts})
                add_e2e_test(e2e_${name}_${part} ${script} ${part})
            endforeach()
        else()
            add_e2e_test(e2e_${name} ${script} "")
        endif()
    endforeach()

    # Tests of the scripts themselves (displays, what a run leaves behind).
    file(GLOB SCRIPT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scripts/*_test.sh)
    foreach(script ${SCRIPT_TESTS})
        get_filename_component(name ${script} NAME_WE)
        add_test(NAME scripts_${name} COMMAND bash ${script} ${CMAKE_BINARY_DIR})
        set_tests_properties(scripts_${name} PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
    endforeach()

    # Helper programs of the reliability tests, linked with the product's code.
    file(GLOB RELIABILITY_TOOLS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/reliability/*.cpp)
    foreach(src ${RELIABILITY_TOOLS})
        get_filename_component(name ${src} NAME_WE)
        add_executable(${name} ${src} ${ZELVAN_RC})
        target_link_libraries(${name} PRIVATE zelvan_lib)
    endforeach()

    file(GLOB BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
    foreach(src ${BENCHES})
        get_filename_component(name ${src} NAME_WE)
        add_executable(${name} ${src} ${ZELVAN_RC})
        target_link_libraries(${name} PRIVATE zelvan_lib)
    endforeach()
    # The yardstick of startup_bench: a dialog and nothing else, with the
    # program's resources.
    add_executable(minimal_dialog WIN32 bench/minimal_dialog.cpp ${ZELVAN_RC})
    target_include_directories(minimal_dialog PRIVATE ${CMAKE_SOURCE_DIR}/ui ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(minimal_dialog PRIVATE user32)
endif()
