# Run by cpack on the staged tree before it is packed: strips the programs
# and libraries as Debian's dh_strip does. Besides the symbols this drops the
# .comment and .note sections, which name the compiler and serve no one at
# run time; a plain strip, as CPACK_STRIP_FILES runs it, keeps them.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS staged)
  if(IS_SYMLINK "${path}")
    continue()
  endif()
  file(READ "${path}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  set(options --remove-section=.comment --remove-section=.note)
  if(path MATCHES "\\.so(\\.[0-9]+)*$")
    list(APPEND options --strip-unneeded)
  endif()
  execute_process(COMMAND "${CPACK_FORMIDEX_STRIP}" ${options} "${path}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
