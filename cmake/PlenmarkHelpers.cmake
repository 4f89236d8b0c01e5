# plk_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One Qt Test executable per call, registered with CTest and run offscreen.
function(plk_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test plk_testsupport ${T_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PLENMARK_SOURCE_DIR=${CMAKE_SOURCE_DIR};PLENMARK_BIN_DIR=${PLENMARK_BIN_DIR};PLENMARK_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures")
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
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PLENMARK_SOURCE_DIR=${CMAKE_SOURCE_DIR};PLENMARK_BIN_DIR=${PLENMARK_BIN_DIR};PLENMARK_BENCH_CACHE=${CMAKE_BINARY_DIR}/bench-cache")
endfunction()
