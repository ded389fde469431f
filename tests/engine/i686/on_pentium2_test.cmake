# Builds this folder's project for 32-bit x86 Linux and runs its program on an
# emulated Pentium II, which has neither SSE nor SSE2: QEMU's user mode traps
# their instructions on that model (on a Pentium III it would not trap SSE2).
# Run as: cmake -DSOURCE_DIR=... -DBINARY_DIR=... -DGENERATOR=... -DQEMU=... -P on_pentium2_test.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT QEMU)
  message(FATAL_ERROR "qemu-i386 was not found (Debian package qemu-user)")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/engine/i686 -B ${BINARY_DIR} -G ${GENERATOR}
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/linux-i686.cmake
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(result EQUAL 0)
  # CMAKE_BUILD_PARALLEL_LEVEL in the environment sets its jobs.
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${output}\nThe engine could not be built for 32-bit x86 (g++ -m32 needs Debian's g++-multilib)")
endif()

execute_process(COMMAND ${QEMU} -cpu pentium2 ${BINARY_DIR}/patch_on_any_i686 portable
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
message("${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The engine failed on a Pentium II (${result})")
endif()
