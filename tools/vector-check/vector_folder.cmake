# The folder of published single-instruction 68000 cases that the processor tests and
# vector-check's test entry run, taken in this order:
#   1. VORNALI_VECTOR_DIR, as a cache variable (-D) or an environment variable;
#   2. ../shared/m68k-vectors beside the repository, when it exists;
#   3. the copy that `tools/dev.sh vectors` fetched and checked into the build root (the
#      folder above this build folder): m68k-vectors/cases.
# Sets VORNALI_VECTOR_FOLDER, empty when none of them holds the cases (the tests then say
# so in one failing entry), and VORNALI_VECTOR_LOOKED_IN for that message.
set(VORNALI_VECTOR_CASES 2000 CACHE STRING
  "Cases of each family that the processor tests and vector-check's test entry run (0: all)")

function(vornali_holds_vectors dir result)
  set(found FALSE)
  if(IS_DIRECTORY "${dir}")
    file(GLOB families "${dir}/*.json.gz")
    if(families)
      set(found TRUE)
    endif()
  endif()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

set(VORNALI_VECTOR_FOLDER "")
if(VORNALI_VECTOR_DIR OR DEFINED ENV{VORNALI_VECTOR_DIR})
  if(VORNALI_VECTOR_DIR)
    set(given "${VORNALI_VECTOR_DIR}")
  else()
    set(given "$ENV{VORNALI_VECTOR_DIR}")
  endif()
  get_filename_component(given "${given}" ABSOLUTE)
  vornali_holds_vectors("${given}" holds)
  if(NOT holds)
    message(FATAL_ERROR "VORNALI_VECTOR_DIR names ${given}, which holds no family files (*.json.gz)")
  endif()
  set(VORNALI_VECTOR_FOLDER "${given}")
  set(VORNALI_VECTOR_LOOKED_IN "${given}")
else()
  get_filename_component(beside "${CMAKE_SOURCE_DIR}/../shared/m68k-vectors" ABSOLUTE)
  get_filename_component(fetched "${CMAKE_BINARY_DIR}/../m68k-vectors/cases" ABSOLUTE)
  set(VORNALI_VECTOR_LOOKED_IN "VORNALI_VECTOR_DIR (not set), ${beside} and ${fetched}")
  foreach(dir "${beside}" "${fetched}")
    vornali_holds_vectors("${dir}" holds)
    if(holds)
      set(VORNALI_VECTOR_FOLDER "${dir}")
      break()
    endif()
  endforeach()
endif()

if(VORNALI_VECTOR_FOLDER)
  message(STATUS "Published 68000 cases: ${VORNALI_VECTOR_FOLDER}")
else()
  message(WARNING "No published 68000 cases: looked in ${VORNALI_VECTOR_LOOKED_IN}; "
    "`tools/dev.sh vectors` fetches them, or set VORNALI_VECTOR_DIR to a folder of them")
endif()
