# A test opens databases of both kinds (in its data home and in temporary folders) in
# one process, which the programs' lock-folder rule refuses; the tests name one lock
# folder of the build's own instead (tst_lockfolder checks the rule itself).
set(PLENMARK_TEST_LOCK_ENV "FIREBIRD_LOCK=${CMAKE_BINARY_DIR}/firebird-lock")

# A Qt Test program that skipped every case (the server tests without a test server)
# prints these totals; CTest then counts it as skipped, not as passed. One that skipped
# only some cases passed others (or at least initTestCase) and still counts as passed.
set(PLENMARK_TEST_SKIP_REGEX "Totals: 0 passed, 0 failed, [1-9][0-9]* skipped")

# plk_add_test(NAME [SERVER] SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One Qt Test executable per call, registered with CTest and run offscreen. SERVER: the
# test uses the private test server (label "server": ctest -L server, -LE server).
function(plk_add_test name)
    cmake_parse_arguments(T "SERVER" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test plk_testsupport ${T_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
        SKIP_REGULAR_EXPRESSION "${PLENMARK_TEST_SKIP_REGEX}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PLENMARK_SOURCE_DIR=${CMAKE_SOURCE_DIR};PLENMARK_BIN_DIR=${PLENMARK_BIN_DIR};PLENMARK_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures;${PLENMARK_TEST_LOCK_ENV}")
    if(T_SERVER)
        set_tests_properties(${name} PROPERTIES LABELS server)
    endif()
endfunction()

# plk_check_logic_libraries(lib1 lib2 ...)
# Fails the configuration when a logic library links Qt Widgets, directly or through
# another library. Libraries a subset build left out are skipped.
function(_plk_widget_path target visited out)
    if(NOT TARGET ${target} OR "${target}" IN_LIST ${visited})
        set(${out} "" PARENT_SCOPE)
        return()
    endif()
    list(APPEND ${visited} ${target})
    set(${visited} ${${visited}} PARENT_SCOPE)
    get_target_property(aliased ${target} ALIASED_TARGET)
    if(aliased)
        set(target ${aliased})
    endif()
    if(target MATCHES "^Qt6?::Widgets$" OR target STREQUAL "Qt6::Widgets")
        set(${out} "${target}" PARENT_SCOPE)
        return()
    endif()
    get_target_property(type ${target} TYPE)
    set(deps "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${target} LINK_LIBRARIES)
        if(direct)
            list(APPEND deps ${direct})
        endif()
    endif()
    get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
    if(iface)
        list(APPEND deps ${iface})
    endif()
    foreach(dep ${deps})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
        if(dep STREQUAL "Qt6::Widgets" OR dep STREQUAL "Qt::Widgets")
            set(${out} "${target} -> ${dep}" PARENT_SCOPE)
            return()
        endif()
        _plk_widget_path(${dep} ${visited} sub)
        set(${visited} ${${visited}} PARENT_SCOPE)
        if(sub)
            set(${out} "${target} -> ${sub}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

function(plk_check_logic_libraries)
    foreach(lib ${ARGN})
        if(TARGET ${lib})
            set(seen "")
            _plk_widget_path(${lib} seen path)
            if(path)
                message(FATAL_ERROR "Logic library ${lib} reaches Qt Widgets: ${path}. "
                                    "Windows belong in the _ui libraries.")
            endif()
        endif()
    endforeach()
endfunction()

# plk_add_benchmark(NAME SOURCES a.cpp LIBS lib1 lib2)
# A benchmark program on the shared office data (plk_benchdata). scripts/bench.sh runs
# every test labelled "bench" at full scale and tabulates its BENCH line; the test
# command runs it once at the tiny scale so that it keeps working.
function(plk_add_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE plk_benchdata ${B_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name} tiny)
    set_tests_properties(${name} PROPERTIES LABELS bench TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PLENMARK_SOURCE_DIR=${CMAKE_SOURCE_DIR};PLENMARK_BIN_DIR=${PLENMARK_BIN_DIR};PLENMARK_BENCH_CACHE=${CMAKE_BINARY_DIR}/bench-cache;${PLENMARK_TEST_LOCK_ENV}")
endfunction()

# plk_program_icon(TARGET ID)
# Compiles the PNG sizes of the icon ID (packaging/icons/SIZE/ID.png) into the program,
# for SetProgramIdentity.
function(plk_program_icon target id)
    set(files)
    foreach(size 16 22 24 32 48 64 128 256)
        list(APPEND files ${CMAKE_SOURCE_DIR}/packaging/icons/${size}/${id}.png)
    endforeach()
    qt_add_resources(${target} "${target}_icon" PREFIX "/icons" BASE ${CMAKE_SOURCE_DIR}/packaging/icons
        FILES ${files})
endfunction()
