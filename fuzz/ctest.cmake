# The test suite runs every fuzz target for a short while (fuzz/run 20) where
# clang can build libFuzzer targets; fuzz/run builds them with clang in a
# folder of its own. Leave it out with `ctest -LE fuzz`.
if(NOT DEFINED VELMORA_CAN_FUZZ)
  find_program(VELMORA_CLANGXX clang++)
  set(can_fuzz OFF)
  if(VELMORA_CLANGXX)
    set(probe ${CMAKE_BINARY_DIR}/fuzz-probe)
    file(WRITE ${probe}.cpp "#include <cstddef>\n#include <cstdint>\n"
                            "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
    execute_process(COMMAND ${VELMORA_CLANGXX} -fsanitize=fuzzer,address,undefined ${probe}.cpp -o ${probe}
                    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(probe_result EQUAL 0)
      set(can_fuzz ON)
    endif()
  endif()
  set(VELMORA_CAN_FUZZ ${can_fuzz} CACHE INTERNAL "clang++ builds libFuzzer targets")
endif()

if(VELMORA_CAN_FUZZ)
  add_test(NAME fuzz.short COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run 20)
  set_tests_properties(fuzz.short PROPERTIES TIMEOUT 1800 LABELS fuzz
                       ENVIRONMENT "VELMORA_FUZZ_BUILD=${CMAKE_BINARY_DIR}/fuzz-build;VELMORA_FUZZ_WERROR=${VELMORA_WERROR}")
else()
  message(STATUS "No clang++ with libFuzzer: the test suite runs no fuzz targets")
endif()
