# One static library per engine area, made of every source under its folder.
# Areas register classes and start-up callbacks from static initialisers, so
# executables take the whole archive: nothing that only registers itself is dropped.
function(orvix_area_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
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

# One GoogleTest executable per test folder: Tests/Core/Memory -> orvix_tests_core_memory.
function(orvix_test_suite dir)
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/Tests" "${dir}")
  string(TOLOWER "${rel}" lower)
  string(REPLACE "/" "_" suffix "${lower}")
  set(name "orvix_tests_${suffix}")
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/Tests/Common/TestMain.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  orvix_link_areas(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${dir} DISCOVERY_TIMEOUT 60)
endfunction()
