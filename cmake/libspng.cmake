# libspng, baleworth-lod's PNG codec, compiled from the source Debian ships (fetched by
# scripts/libspng-source.sh into build/deps) against the zlib the build links, so that the
# Linux and the Windows tools read and write PNG with the same code. The files are checked
# against cmake/libspng.sha256 before they are compiled.
set(BALEWORTH_SPNG_DIR ${PROJECT_SOURCE_DIR}/build/deps/libspng-0.7.3 CACHE PATH "libspng's source folder")

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/libspng.sha256 spng_sums)
foreach(line IN LISTS spng_sums)
  string(REGEX MATCH "^([0-9a-f]+)  (.+)$" matched "${line}")
  set(file ${BALEWORTH_SPNG_DIR}/${CMAKE_MATCH_2})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "libspng's source is missing (${file}); run scripts/libspng-source.sh first")
  endif()
  file(SHA256 ${file} sum)
  if(NOT sum STREQUAL CMAKE_MATCH_1)
    message(FATAL_ERROR "${file} differs from the sum in cmake/libspng.sha256; run scripts/libspng-source.sh")
  endif()
endforeach()
# Configured again when a file changes, so that the check above runs again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BALEWORTH_SPNG_DIR}/spng/spng.c
             ${BALEWORTH_SPNG_DIR}/spng/spng.h)

add_library(baleworth_spng STATIC ${BALEWORTH_SPNG_DIR}/spng/spng.c)
# Not our code: its warnings are not ours to mend.
target_compile_options(baleworth_spng PRIVATE -w)
target_compile_definitions(baleworth_spng PUBLIC SPNG_STATIC)
target_include_directories(baleworth_spng SYSTEM PUBLIC ${BALEWORTH_SPNG_DIR}/spng)
target_link_libraries(baleworth_spng PRIVATE ZLIB::ZLIB)
if(NOT WIN32)
  target_link_libraries(baleworth_spng PRIVATE m)
endif()
if(BALEWORTH_FUZZ)
  target_compile_options(baleworth_spng PRIVATE -fsanitize=fuzzer-no-link)
endif()
