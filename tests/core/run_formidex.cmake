# Runs a built formidex once and checks what it did; a CTest smoke test of the
# program itself, run as
#   cmake -DPROGRAM=… -DEXIT_CODE=n [-DSTDOUT=regex] [-DSTDERR=regex]
#         [-DWORK_DIR=folder] [-DDAMAGED=file] [-DPDF=file -DPDF_PAGES=n -DPDF_IMAGES=n]
#         [-DINSTALL_FROM=build -DINSTALL_TO=prefix]
#         -P run_formidex.cmake -- ARGUMENTS…
# DAMAGED is written as a damaged project file first; INSTALL_FROM is
# installed into INSTALL_TO first (PROGRAM is then the installed one).

set(args)
set(take OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(take)
    list(APPEND args "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(take ON)
  endif()
endforeach()

if(NOT WORK_DIR)
  set(WORK_DIR ${CMAKE_CURRENT_BINARY_DIR})
endif()
file(MAKE_DIRECTORY ${WORK_DIR})
if(DAMAGED)
  file(WRITE ${DAMAGED} "no project file")
endif()
if(PDF)
  file(REMOVE ${PDF})
endif()
if(INSTALL_FROM)
  file(REMOVE_RECURSE ${INSTALL_TO})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${INSTALL_FROM} --prefix ${INSTALL_TO}
                  RESULT_VARIABLE installed OUTPUT_QUIET)
  if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${installed}")
  endif()
endif()

# No display: the modes must not need one. Without the variable the program
# itself chooses the offscreen platform for its modes.
unset(ENV{QT_QPA_PLATFORM})
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{LD_LIBRARY_PATH})
execute_process(COMMAND ${PROGRAM} ${args} WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("formidex ${args}\nexit code: ${code}\nstdout:\n${out}\nstderr:\n${err}")

if(NOT code STREQUAL EXIT_CODE)
  message(FATAL_ERROR "exit code ${code}, expected ${EXIT_CODE}")
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
  message(FATAL_ERROR "standard output does not match ${STDOUT}")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
  message(FATAL_ERROR "standard error does not match ${STDERR}")
endif()
if(PDF)
  if(NOT EXISTS ${PDF})
    message(FATAL_ERROR "${PDF} was not written")
  endif()
  file(STRINGS ${PDF} pages REGEX "/Type */Page([^a-zA-Z]|$)")
  list(LENGTH pages count)
  if(NOT count EQUAL PDF_PAGES)
    message(FATAL_ERROR "${PDF} has ${count} pages, expected ${PDF_PAGES}")
  endif()
  if(DEFINED PDF_IMAGES)
    file(STRINGS ${PDF} images REGEX "/Subtype */Image")
    list(LENGTH images count)
    if(NOT count EQUAL PDF_IMAGES)
      message(FATAL_ERROR "${PDF} holds ${count} pictures, expected ${PDF_IMAGES}")
    endif()
  endif()
endif()
