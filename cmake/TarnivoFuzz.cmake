# tarnivo_add_fuzz_target(<name> SOURCES <entry>... LIBS <target>... SEEDS <seed writer>...
#                         [DICT <file>] [OPTIONS <libFuzzer flag>...] [TEST_SOURCES <file>...])
#
# One fuzz target. SOURCES define LLVMFuzzerTestOneInput, SEEDS define FuzzSeeds()
# (tests/fuzz/common/fuzz_seeds.h), both linked against LIBS.
# - With TARNIVO_FUZZ (the clang build in build-fuzz, see scripts/fuzz-run): the libFuzzer program
#   <name> and its seed writer <name>_seeds in build-fuzz/fuzz/, plus <name>.dict (a copy of DICT)
#   and <name>.options (OPTIONS, one flag a line) that the run scripts pass on.
# - Otherwise: the ctest program test_<name>_seeds (label fuzz) that runs the entry over every seed,
#   with TEST_SOURCES for checks of the seeds themselves; its tests are named <name>.<case>.
set(TARNIVO_FUZZ_COMMON ${CMAKE_CURRENT_LIST_DIR}/../tests/fuzz/common)

function(tarnivo_add_fuzz_target name)
  cmake_parse_arguments(F "" "DICT" "SOURCES;LIBS;SEEDS;OPTIONS;TEST_SOURCES" ${ARGN})
  if(NOT F_SOURCES OR NOT F_SEEDS)
    message(FATAL_ERROR "tarnivo_add_fuzz_target(${name}) needs SOURCES and SEEDS")
  endif()
  add_library(${name}_seed_corpus STATIC ${F_SEEDS})
  target_include_directories(${name}_seed_corpus PUBLIC ${TARNIVO_FUZZ_COMMON})
  target_link_libraries(${name}_seed_corpus PUBLIC ${F_LIBS})

  if(TARNIVO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      message(FATAL_ERROR "TARNIVO_FUZZ needs clang (libFuzzer): configure with CC=clang CXX=clang++")
    endif()
    set(out ${CMAKE_BINARY_DIR}/fuzz)
    add_executable(${name} ${F_SOURCES})
    target_include_directories(${name} PRIVATE ${TARNIVO_FUZZ_COMMON})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_executable(${name}_seeds ${TARNIVO_FUZZ_COMMON}/fuzz_seed_writer.cpp)
    target_link_libraries(${name}_seeds PRIVATE ${name}_seed_corpus)
    set_target_properties(${name} ${name}_seeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${out})
    if(F_DICT)
      configure_file(${F_DICT} ${out}/${name}.dict COPYONLY)
    else()
      file(REMOVE ${out}/${name}.dict)
    endif()
    list(JOIN F_OPTIONS "\n" options)
    file(WRITE ${out}/${name}.options "${options}\n")
  else()
    tarnivo_add_test(test_${name}_seeds LABELS fuzz
      SOURCES ${TARNIVO_FUZZ_COMMON}/fuzz_seed_test.cpp ${F_SOURCES} ${F_TEST_SOURCES}
      LIBS ${name}_seed_corpus ${F_LIBS})
    target_compile_definitions(test_${name}_seeds PRIVATE TARNIVO_FUZZ_SUITE=${name})
  endif()
endfunction()
