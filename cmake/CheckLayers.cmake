# Fails when an include or a link runs upward across areas: every engine and
# platform source may include only its own area and the areas below it, and
# every area library may link only libraries of its own area and the areas
# below it. Run as a test:
#   cmake -DORVIX_SOURCE_DIR=<checkout> -P cmake/CheckLayers.cmake
#
# Ranks, lowest first:
# - Platform/: the platform layers, below everything of Runtime/ (Core
#   included). They may include each other; what they need from the engine
#   comes in through interfaces they declare (their log seam is
#   Platform/Log/PlatformLog.h).
# - Runtime/<Folder>/: the place of its module in the order
#   (Runtime/Core/Startup/EngineModules.def). A folder and its module are
#   named alike except where kFolderModules says otherwise.
# - Runtime/iOSPlatform/ (the shell's side of the engine) and every folder
#   outside Runtime/ and Platform/ (shell, tools, bindings, tests): above all.
# Link lines are the orvix_area_library and orvix_optional_area calls of
# Platform/CMakeLists.txt and Runtime/CMakeLists.txt; a library takes the rank
# of the folder it is built from.
# cmake/CheckLayers.allow names the sources and links not checked, each with
# the reason.

cmake_minimum_required(VERSION 3.25)

if(NOT ORVIX_SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: pass -DORVIX_SOURCE_DIR=<checkout>")
endif()
set(root "${ORVIX_SOURCE_DIR}")

# The 3D physics folder is the Physics module; PhysicsBodies, the piece the
# 2D and 3D physics share and no module of its own, ranks with it, below the
# 2D physics.
set(kFolderModules "Physics3D=Physics" "PhysicsBodies=Physics")
set(kTopRuntimeFolders iOSPlatform ScriptBindings)
set(kTopRank 1000)
set(kPlatformRank -1)

file(STRINGS "${root}/Runtime/Core/Startup/EngineModules.def" module_lines REGEX "^ORVIX_ENGINE_MODULE\\(")
set(order "")
foreach(line IN LISTS module_lines)
  string(REGEX REPLACE "^ORVIX_ENGINE_MODULE\\(([A-Za-z0-9_]+)\\).*$" "\\1" name "${line}")
  list(APPEND order "${name}")
endforeach()
if(NOT order)
  message(FATAL_ERROR "CheckLayers: EngineModules.def lists no module")
endif()

# Sets `out_area` and `out_rank` for a path relative to the checkout; an
# empty area for paths that belong to none (files beside the folders).
function(orvix_layer_of path out_area out_rank)
  string(REPLACE "/" ";" parts "${path}")
  list(LENGTH parts depth)
  list(GET parts 0 top)
  set(area "")
  set(rank "")
  if(top STREQUAL "Platform" AND depth GREATER 2)
    set(area "Platform")
    set(rank ${kPlatformRank})
  elseif(top STREQUAL "Runtime" AND depth GREATER 2)
    list(GET parts 1 folder)
    set(module "${folder}")
    foreach(pair IN LISTS kFolderModules)
      if(pair MATCHES "^${folder}=(.+)$")
        set(module "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    list(FIND order "${module}" rank)
    if(folder IN_LIST kTopRuntimeFolders)
      set(rank ${kTopRank})
    elseif(rank LESS 0)
      message(FATAL_ERROR "CheckLayers: Runtime/${folder} has no place in the module order: list it in "
                          "Runtime/Core/Startup/EngineModules.def (or in cmake/CheckLayers.cmake)")
    endif()
    set(area "Runtime/${folder}")
  elseif(depth GREATER 1 AND NOT top STREQUAL "Runtime" AND NOT top STREQUAL "Platform")
    set(area "${top}")
    set(rank ${kTopRank})
  endif()
  set(${out_area} "${area}" PARENT_SCOPE)
  set(${out_rank} "${rank}" PARENT_SCOPE)
endfunction()

# The allow list: "<path or glob>: <why>" for a source, "<library> -> <library>:
# <why>" for a link; lines starting with # are comments.
set(allowed "")
set(allowed_links "")
file(STRINGS "${root}/cmake/CheckLayers.allow" allow_lines)
foreach(line IN LISTS allow_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(NOT line MATCHES "^([^:]+):[ \t]*([^ \t].*)$")
    message(FATAL_ERROR "CheckLayers: the allowed entry '${line}' gives no reason: write '<entry>: <why>'")
  endif()
  string(STRIP "${CMAKE_MATCH_1}" entry)
  if(entry MATCHES "^([A-Za-z0-9_]+)[ \t]*->[ \t]*([A-Za-z0-9_]+)$")
    list(APPEND allowed_links "${CMAKE_MATCH_1}->${CMAKE_MATCH_2}")
    continue()
  endif()
  file(GLOB matched RELATIVE "${root}" "${root}/${entry}")
  if(NOT matched)
    message(FATAL_ERROR "CheckLayers: the allowed entry '${entry}' matches no file: remove it")
  endif()
  list(APPEND allowed ${matched})
endforeach()

file(GLOB_RECURSE sources RELATIVE "${root}"
     "${root}/Runtime/*.h" "${root}/Runtime/*.cpp" "${root}/Runtime/*.c" "${root}/Runtime/*.def" "${root}/Runtime/*.inc"
     "${root}/Platform/*.h" "${root}/Platform/*.cpp" "${root}/Platform/*.c" "${root}/Platform/*.def" "${root}/Platform/*.inc")
list(SORT sources)
set(faults 0)
foreach(source IN LISTS sources)
  if(source IN_LIST allowed)
    continue()
  endif()
  orvix_layer_of("${source}" from_area from_rank)
  if(from_area STREQUAL "")
    continue()
  endif()
  file(STRINGS "${root}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
    orvix_layer_of("${included}" to_area to_rank)
    if(to_area STREQUAL "" OR to_area STREQUAL from_area)
      continue()
    endif()
    if(to_rank GREATER from_rank)
      message("${source}: includes \"${included}\": ${to_area} ranks above ${from_area}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

# The area libraries and what each links.
set(library_files "")
foreach(list_file Platform/CMakeLists.txt Runtime/CMakeLists.txt)
  if(EXISTS "${root}/${list_file}")
    list(APPEND library_files "${list_file}")
  endif()
endforeach()
set(libraries "")
foreach(list_file IN LISTS library_files)
  get_filename_component(top "${list_file}" DIRECTORY)
  file(READ "${root}/${list_file}" text)
  # Comments could hold a parenthesis; drop them first.
  string(REGEX REPLACE "#[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "orvix_(area_library|optional_area)[ \t]*\\([^)]*\\)" calls "${text}")
  foreach(call IN LISTS calls)
    string(REGEX REPLACE "^orvix_[a-z_]+[ \t]*\\(([^)]*)\\)$" "\\1" arguments "${call}")
    string(REGEX REPLACE "[ \t\r\n]+" ";" arguments "${arguments}")
    list(FILTER arguments EXCLUDE REGEX "^$")
    list(POP_FRONT arguments library folder)
    string(REGEX REPLACE "^\\$\\{CMAKE_CURRENT_SOURCE_DIR\\}/" "" folder "${folder}")
    # The wrapper macros pass their arguments on; only literal calls count.
    if(library MATCHES "\\$" OR folder MATCHES "\\$")
      continue()
    endif()
    orvix_layer_of("${top}/${folder}/-" area rank)
    if(area STREQUAL "")
      continue()
    endif()
    list(APPEND libraries "${library}")
    set(area_of_${library} "${area}")
    set(rank_of_${library} "${rank}")
    set(links_of_${library} ${arguments})
    set(file_of_${library} "${list_file}")
  endforeach()
endforeach()
foreach(library IN LISTS libraries)
  foreach(linked IN LISTS links_of_${library})
    if(NOT linked IN_LIST libraries OR "${library}->${linked}" IN_LIST allowed_links)
      continue()
    endif()
    if(NOT area_of_${linked} STREQUAL area_of_${library} AND rank_of_${linked} GREATER rank_of_${library})
      message("${file_of_${library}}: ${library} links ${linked}: ${area_of_${linked}} ranks above ${area_of_${library}}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  list(JOIN order ", " order_text)
  message(FATAL_ERROR "CheckLayers: ${faults} include(s) or link(s) run upward; the order: Platform, ${order_text}; "
                      "the shell's side above all")
endif()
list(LENGTH sources checked)
list(LENGTH libraries linked)
message(STATUS "CheckLayers: ${checked} sources and ${linked} libraries, every include and link runs downward")
