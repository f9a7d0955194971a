# Build helpers shared by every folder: area libraries, jumbo batches, test suites.

# Jumbo batches: a target's C++ sources are compiled a batch at a time, each
# batch one translation unit that includes its sources. Most of a small
# file's compile time is spent on the headers it shares with its
# neighbours; a batch parses them once. Sizes were chosen by measuring clean
# builds (scripts/build-cost.sh) and one-file edits: engine batches of 8 cost
# about 4% more engine compile time than 12 but halve the slowest batches, so
# touching one source and rebuilding stays short; test files are many and
# small, and batches of 48 build the suites about 8% cheaper than 24. ORVIX_JUMBO=OFF compiles every file on its
# own, which is how CI checks that no file leans on an include it only gets
# from a neighbour in its batch. A source marked ORVIX_COMPILE_ALONE stays out
# of the batches: one that takes as long as a whole batch would make every
# edit of its neighbours, and of itself, twice as slow.
option(ORVIX_JUMBO "Compile sources in jumbo batches" ON)
set(ORVIX_JUMBO_ENGINE_BATCH 8 CACHE STRING "Sources per jumbo batch in engine libraries")
set(ORVIX_JUMBO_TEST_BATCH 48 CACHE STRING "Sources per jumbo batch in test executables")

# Writes `content` to `file` unless it already holds exactly that, so files
# the build makes at configure time do not force recompiles.
function(orvix_write_if_changed file content)
  set(old "")
  if(EXISTS "${file}")
    file(READ "${file}" old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE "${file}" "${content}")
  endif()
endfunction()

# Replaces the C++ sources of `target` by jumbo_<target>_<n>.cpp files in the
# build folder. A batch file is rewritten only when its list changes, so a
# configure run does not force a rebuild.
function(orvix_jumbo target batch)
  get_target_property(srcs ${target} SOURCES)
  if(NOT ORVIX_JUMBO)
    return()
  endif()
  set(cxx "")
  foreach(src ${srcs})
    if(src MATCHES "\\.cpp$")
      get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      get_source_file_property(alone "${abs}" ORVIX_COMPILE_ALONE)
      if(NOT alone)
        list(APPEND cxx "${abs}")
      endif()
    endif()
  endforeach()
  list(LENGTH cxx count)
  if(count LESS 2)
    return()
  endif()
  list(SORT cxx)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/jumbo")
  set(index 0)
  set(in_batch 0)
  set(content "")
  set(batches "")
  foreach(src ${cxx} "")
    if(NOT src STREQUAL "")
      string(APPEND content "#include \"${src}\"\n")
      math(EXPR in_batch "${in_batch} + 1")
    endif()
    if(in_batch GREATER 0 AND (in_batch EQUAL batch OR src STREQUAL ""))
      set(file "${dir}/jumbo_${target}_${index}.cpp")
      orvix_write_if_changed("${file}" "${content}")
      list(APPEND batches "${file}")
      math(EXPR index "${index} + 1")
      set(in_batch 0)
      set(content "")
    endif()
  endforeach()
  # The originals stay in the target for IDEs and dependency scans, but are not compiled.
  set_source_files_properties(${cxx} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
  # Inside a batch every source counts as a header to the compiler, so it warns
  # about a class that holds a file-local type, which is harmless when the class
  # is defined in one source only (the include check still compiles each alone).
  set_source_files_properties(${batches} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "-Wno-subobject-linkage")
endfunction()

# The include check: each engine source compiled alone, syntax only, so a
# file that leans on an include it only gets from a neighbour in its jumbo
# batch fails here. About a third of the cost of compiling it; test.sh (and so
# CI) turns it on.
option(ORVIX_INCLUDE_CHECK "Check that every engine source compiles on its own" OFF)
function(orvix_include_check target)
  if(NOT ORVIX_INCLUDE_CHECK OR NOT ORVIX_JUMBO)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  set(stamps "")
  set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
  set(defines "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  separate_arguments(config_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
  foreach(src ${srcs})
    if(NOT src MATCHES "\\.cpp$" OR src MATCHES "/jumbo/")
      continue()
    endif()
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${src}")
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/include-check/${rel}.stamp")
    add_custom_command(
      OUTPUT "${stamp}"
      COMMAND ${CMAKE_CXX_COMPILER} ${config_flags} -std=c++17 -Wall -Wextra -ffp-contract=off
              "$<$<BOOL:${includes}>:-I$<JOIN:${includes},;-I>>" "$<$<BOOL:${defines}>:-D$<JOIN:${defines},;-D>>"
              -fsyntax-only -MD -MT "${stamp}" -MF "${stamp}.d" "${src}"
      COMMAND touch "${stamp}"
      DEPENDS "${src}"
      DEPFILE "${stamp}.d"
      COMMENT "Include check ${rel}"
      COMMAND_EXPAND_LISTS VERBATIM)
    list(APPEND stamps "${stamp}")
  endforeach()
  add_custom_target(${target}_include_check ALL DEPENDS ${stamps})
endfunction()

# One static library per engine area, made of every source under its folder.
# The core reaches each area's module registration (Core/Startup/EngineModules.def)
# only through a weak reference, which does not pull an object file out of a
# static library, so executables take the whole archive.
function(orvix_area_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  orvix_jumbo(${name} ${ORVIX_JUMBO_ENGINE_BATCH})
  orvix_include_check(${name})
  # Areas this one builds on are linked whole as well: executables take them
  # whole, and CMake refuses one library linked both whole and plain.
  foreach(dep ${ARGN})
    if(dep MATCHES "^orvix_" AND NOT dep STREQUAL "orvix_tlsf")
      target_link_libraries(${name} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
    else()
      target_link_libraries(${name} PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

# Links the areas into an executable as whole archives.
function(orvix_link_areas target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()

# Test sources are compiled without optimisation and with line tables only:
# they run once per build, and most of their compile time went to the
# optimiser and to full debug information. Engine code keeps the build
# type's flags. The sanitizer build keeps its own (-O1 -g1, set at the top).
function(orvix_test_compile_options target)
  if(NOT ORVIX_SANITIZE)
    target_compile_options(${target} PRIVATE -O0 -g1)
  endif()
endfunction()

# Every test executable shares one precompiled header (GoogleTest, GoogleMock,
# the standard headers and the engine headers most tests include), built
# once by the first suite and reused by the rest; they compile with the same flags.
set(ORVIX_TEST_PCH_OWNER "" CACHE INTERNAL "")
function(orvix_test_pch target)
  if(ORVIX_TEST_PCH_OWNER STREQUAL "")
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Tests/Common/TestPrecompiled.h)
    set(ORVIX_TEST_PCH_OWNER ${target} CACHE INTERNAL "")
  else()
    target_precompile_headers(${target} REUSE_FROM ${ORVIX_TEST_PCH_OWNER})
  endif()
endfunction()

# One GoogleTest executable per test area: Tests/Core/... -> orvix_tests_core.
# Each test case is its own CTest test, named Suite.Case, so `ctest -R Suite`
# selects by suite and every case runs in a fresh process.
function(orvix_test_suite area)
  string(TOLOWER "${area}" lower)
  set(name "orvix_tests_${lower}")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/Tests/${area}/*.cpp")
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/Tests/Common/TestMain.cpp
                 ${PROJECT_SOURCE_DIR}/Tests/Common/TestTempFolder.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  orvix_test_compile_options(${name})
  orvix_test_pch(${name})
  orvix_jumbo(${name} ${ORVIX_JUMBO_TEST_BATCH})
  orvix_link_areas(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
  # A test that hangs fails after five minutes instead of stalling the run;
  # the game's tests play thousands of frames twice, so they get fifteen.
  set(timeout 300)
  if(area STREQUAL "Game")
    set(timeout 900)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT ${timeout})
endfunction()
