# Windows build: one self-contained console exe per tool, a release zip, and the tests that
# need a real Windows (or Wine) to mean anything.

# A user copies the exe anywhere: no runtime DLL may be needed beside it.
if(ZLIB_LIBRARIES MATCHES "\\.dll\\.a$|zlib1")
  message(FATAL_ERROR "zlib resolved to an import library (${ZLIB_LIBRARIES}); "
                      "the Windows build links libz.a statically (set ZLIB_USE_STATIC_LIBS).")
endif()

# Linked into the tools and, through baleworth_test_program, into every test program: tests run
# under Wine straight from the build folder, so they need no runtime DLL either.
add_library(baleworth_static_runtime INTERFACE)
target_link_options(baleworth_static_runtime INTERFACE -static -static-libgcc -static-libstdc++)

foreach(tool baleworth baleworth-lod)
  # The tools report through the console and message boxes; they are never GUI-subsystem apps.
  set_target_properties(${tool} PROPERTIES WIN32_EXECUTABLE OFF)
  target_link_libraries(${tool} PRIVATE baleworth_static_runtime)
  target_link_options(${tool} PRIVATE -Wl,--subsystem,console)
endforeach()

if(BALEWORTH_TESTS)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/windows ${CMAKE_BINARY_DIR}/tests/windows)
endif()

# Release package: the two tools, stripped, the help text and libspng's licence, at the top of a zip.
set(BALEWORTH_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(BALEWORTH_PACKAGE_ZIP ${CMAKE_BINARY_DIR}/baleworth-windows.zip)
add_custom_command(
  OUTPUT ${BALEWORTH_PACKAGE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${BALEWORTH_PACKAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BALEWORTH_PACKAGE_DIR}
  COMMAND ${CMAKE_STRIP} -o ${BALEWORTH_PACKAGE_DIR}/baleworth.exe $<TARGET_FILE:baleworth>
  COMMAND ${CMAKE_STRIP} -o ${BALEWORTH_PACKAGE_DIR}/baleworth-lod.exe $<TARGET_FILE:baleworth-lod>
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/app/ReadMe.txt ${BALEWORTH_PACKAGE_DIR}/ReadMe.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${BALEWORTH_SPNG_DIR}/LICENSE ${BALEWORTH_PACKAGE_DIR}/libspng-LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${BALEWORTH_PACKAGE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${BALEWORTH_PACKAGE_DIR}
          ${CMAKE_COMMAND} -E tar cf ${BALEWORTH_PACKAGE_ZIP} --format=zip
          baleworth.exe baleworth-lod.exe ReadMe.txt libspng-LICENSE.txt
  DEPENDS baleworth baleworth-lod ${PROJECT_SOURCE_DIR}/app/ReadMe.txt ${BALEWORTH_SPNG_DIR}/LICENSE
  COMMENT "Packaging baleworth-windows.zip"
  VERBATIM)
add_custom_target(package_zip DEPENDS ${BALEWORTH_PACKAGE_ZIP})
