# Run by CPack on the staged tree of the Debian package, before it is packed:
# Debian keeps the commands of section games in /usr/games, and the data files
# are code page 866 text on purpose, which lintian is told.
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(MAKE_DIRECTORY ${usr}/games)
file(RENAME ${usr}/bin/typing-tutor ${usr}/games/typing-tutor)
file(GLOB left_in_bin ${usr}/bin/*)
if(NOT left_in_bin)
  file(REMOVE_RECURSE ${usr}/bin)
endif()
file(WRITE ${usr}/share/lintian/overrides/typing-tutor
  "# The lesson, exercise and speed-test files are code page 866, as the programs read them.\n"
  "typing-tutor: national-encoding [usr/share/typing-tutor/*]\n")
