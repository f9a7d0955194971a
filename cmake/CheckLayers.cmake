# Fails when an include runs upward across areas: every engine and platform
# source may include only its own area and the areas before it in the module
# order (Runtime/Core/Startup/EngineModules.def). Run as a test:
#   cmake -DORVIX_SOURCE_DIR=<checkout> -P cmake/CheckLayers.cmake
#
# Ranks, lowest first:
# - Platform/: the platform layers. They sit below Core but still use its
#   strings and file helpers, so they share Core's rank: they may include
#   Core and each other, nothing above.
# - Runtime/<Folder>/: the place of its module in the order. A folder and its
#   module are named alike except where kFolderModules says otherwise.
# - Runtime/iOSPlatform/ (the shell's side of the engine) and every folder
#   outside Runtime/ and Platform/ (shell, tools, bindings, tests): above all.
# Sources listed in cmake/CheckLayers.allow are not checked.

cmake_minimum_required(VERSION 3.25)

if(NOT ORVIX_SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: pass -DORVIX_SOURCE_DIR=<checkout>")
endif()
set(root "${ORVIX_SOURCE_DIR}")

# Textures shares the graphics device's rank: the device takes the texture
# format numbers Textures defines, and textures upload through the device.
# PhysicsBodies, the piece the 2D and 3D physics share, ranks with the 3D
# physics, below the 2D physics.
set(kFolderModules "Physics3D=Physics" "PhysicsBodies=Physics" "Textures=GfxDevice")
set(kTopRuntimeFolders iOSPlatform ScriptBindings)
set(kTopRank 1000)

file(STRINGS "${root}/Runtime/Core/Startup/EngineModules.def" module_lines REGEX "^ORVIX_ENGINE_MODULE\\(")
set(order "")
foreach(line IN LISTS module_lines)
  string(REGEX REPLACE "^ORVIX_ENGINE_MODULE\\(([A-Za-z0-9_]+)\\).*$" "\\1" name "${line}")
  list(APPEND order "${name}")
endforeach()
list(FIND order Core core_rank)
if(core_rank LESS 0)
  message(FATAL_ERROR "CheckLayers: EngineModules.def does not list Core")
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
    set(rank ${core_rank})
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

# The allow-list: one path or glob per line, relative to the checkout.
set(allowed "")
file(STRINGS "${root}/cmake/CheckLayers.allow" allow_lines)
foreach(line IN LISTS allow_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  file(GLOB matched RELATIVE "${root}" "${root}/${line}")
  if(NOT matched)
    message(FATAL_ERROR "CheckLayers: the allowed entry '${line}' matches no file: remove it")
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
      message("${source}: includes \"${included}\": ${to_area} comes after ${from_area} in the module order")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  list(JOIN order ", " order_text)
  message(FATAL_ERROR "CheckLayers: ${faults} include(s) run upward; the order: Platform with Core, ${order_text}; "
                      "the shell's side above all")
endif()
list(LENGTH sources checked)
message(STATUS "CheckLayers: ${checked} sources, every include runs downward")
