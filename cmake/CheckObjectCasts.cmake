# Fails on a dynamic_cast to an engine class in the engine, shell, tools and
# platform sources, their tests, benchmarks and fuzz targets: such casts go
# through ObjectCast (Core/Objects/Object.h), which asks the class table and
# refuses stand-ins. An engine class here is one that declares its ID
# (ORVIX_DECLARE_CLASS_ID); a cast to a class that only inherits its base's
# ID cannot be told by ObjectCast and is not flagged.
# Run as a test:
#   cmake -DORVIX_SOURCE_DIR=<checkout> -P cmake/CheckObjectCasts.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT ORVIX_SOURCE_DIR)
  message(FATAL_ERROR "CheckObjectCasts: pass -DORVIX_SOURCE_DIR=<checkout>")
endif()
set(root "${ORVIX_SOURCE_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/EngineSources.cmake")
orvix_engine_sources("${root}" sources Tests bench fuzz)
# The check's own fixture holds the cast it must report.
list(FILTER sources EXCLUDE REGEX "^Tests/Common/ObjectCastFixture/")

set(engine_classes "")
set(casting "")
foreach(source IN LISTS sources)
  file(STRINGS "${root}/${source}" declared REGEX "ORVIX_DECLARE_CLASS_ID\\([A-Za-z0-9_]+\\)")
  foreach(line IN LISTS declared)
    if(NOT line MATCHES "#[ \t]*define")
      string(REGEX REPLACE "^.*ORVIX_DECLARE_CLASS_ID\\(([A-Za-z0-9_]+)\\).*$" "\\1" name "${line}")
      list(APPEND engine_classes "${name}")
    endif()
  endforeach()
  file(STRINGS "${root}/${source}" casts REGEX "dynamic_cast[ \t]*<")
  if(casts)
    list(APPEND casting "${source}")
  endif()
endforeach()
list(REMOVE_DUPLICATES engine_classes)
if(NOT engine_classes)
  message(FATAL_ERROR "CheckObjectCasts: no ORVIX_DECLARE_CLASS_ID found under ${root}")
endif()

set(faults 0)
foreach(source IN LISTS casting)
  file(STRINGS "${root}/${source}" casts REGEX "dynamic_cast[ \t]*<")
  foreach(line IN LISTS casts)
    string(REGEX MATCHALL "dynamic_cast[ \t]*<[ \t]*(const[ \t]+)?[A-Za-z0-9_:]+" targets "${line}")
    foreach(target IN LISTS targets)
      string(REGEX REPLACE "^.*[<: \t]([A-Za-z0-9_]+)$" "\\1" name "${target}")
      if(name IN_LIST engine_classes)
        message("${source}: dynamic_cast to the engine class ${name}: use ObjectCast<${name}>")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "CheckObjectCasts: ${faults} dynamic_cast(s) to engine classes")
endif()
list(LENGTH engine_classes known)
message(STATUS "CheckObjectCasts: ${known} engine classes, no dynamic_cast to any of them")
