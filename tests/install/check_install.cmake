# Installs the build into a fresh PREFIX as a user would, then runs what landed there: the drop
# tool, started without a file, shows the help text it finds beside itself, and the companion
# answers --help.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DREADME=app/ReadMe.txt -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

foreach(name baleworth baleworth-lod ReadMe.txt libspng-LICENSE.txt)
  if(NOT EXISTS ${PREFIX}/bin/${name})
    message(FATAL_ERROR "not installed: bin/${name}")
  endif()
endforeach()

file(READ ${README} help)
execute_process(COMMAND ${PREFIX}/bin/baleworth /Silent WORKING_DIRECTORY ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE shown ERROR_VARIABLE failure)
# execute_process turns the line end the tool writes after the text into a plain one.
string(STRIP "${help}" help)
string(STRIP "${shown}" shown_text)
if(NOT status EQUAL 0 OR NOT failure STREQUAL "" OR NOT shown_text STREQUAL help)
  message(FATAL_ERROR "the installed drop tool did not show its help text (exit ${status}):\n${failure}${shown}")
endif()

execute_process(COMMAND ${PREFIX}/bin/baleworth-lod --help RESULT_VARIABLE status OUTPUT_VARIABLE usage)
if(NOT status EQUAL 0 OR NOT usage MATCHES "baleworth-lod")
  message(FATAL_ERROR "the installed baleworth-lod --help failed (exit ${status}):\n${usage}")
endif()
file(REMOVE_RECURSE ${PREFIX})
