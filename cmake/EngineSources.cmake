# The sources the source checks read: the engine, shell, tools and platform
# headers and sources below `root`, relative to it and sorted; further
# top-level folders to read may follow `out`.
function(orvix_engine_sources root out)
  set(globs "")
  foreach(folder IN ITEMS Runtime Classes Tools Platform ${ARGN})
    list(APPEND globs "${root}/${folder}/*.h" "${root}/${folder}/*.cpp" "${root}/${folder}/*.inl" "${root}/${folder}/*.mm")
  endforeach()
  file(GLOB_RECURSE sources RELATIVE "${root}" ${globs})
  list(SORT sources)
  set(${out} "${sources}" PARENT_SCOPE)
endfunction()
