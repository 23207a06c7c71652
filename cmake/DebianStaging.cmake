# Run by CPack on the staged tree of the Debian package, before it is packed.
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

# The programs are stripped already; the compiler's notes go as well, as
# Debian's own packages have them removed.
file(GLOB programs ${usr}/bin/* ${usr}/lib/typing-tutor/*)
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_TUTOR_STRIP} --remove-section=.comment --remove-section=.note ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The data files are code page 866 text on purpose, which lintian is told.
file(WRITE ${usr}/share/lintian/overrides/typing-tutor
  "# The lesson, exercise and speed-test files are code page 866, as the programs read them.\n"
  "typing-tutor: national-encoding [usr/share/typing-tutor/*]\n")
