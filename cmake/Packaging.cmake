# What an installation holds besides the programs and data: the manual page, the
# desktop entry and the licence; and the Debian package made of it all by CPack
# (`cmake --build build --target package`).

set(TUTOR_RELEASE_DATE 2026-12-20)
set(TUTOR_CHANGELOG_DATE "Sun, 20 Dec 2026 12:00:00 +0000")
set(TUTOR_PACKAGE_MAINTAINER "Typing Tutor Developers <typing-tutor@example.org>"
    CACHE STRING "Maintainer of the Debian package: name <address>")
set(TUTOR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/typing-tutor)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

# The manual page names the folders under the prefix it is installed into, which
# is known only when installing (CPack installs into /usr), so it is filled in
# and compressed then.
install(CODE "
  set(PROJECT_VERSION ${PROJECT_VERSION})
  set(TUTOR_MAN_DATE ${TUTOR_RELEASE_DATE})
  set(TUTOR_MAN_PROGRAMS_DIR \"\${CMAKE_INSTALL_PREFIX}/${TUTOR_INSTALL_PROGRAMS_DIR}\")
  set(TUTOR_MAN_DATA_DIR \"\${CMAKE_INSTALL_PREFIX}/${TUTOR_INSTALL_DATA_DIR}\")
  set(TUTOR_MAN_UNIT_DIR \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
  set(man_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
  file(READ ${packaging}/typing-tutor.1.in page)
  string(CONFIGURE \"\${page}\" page @ONLY)
  file(MAKE_DIRECTORY \${man_dir})
  file(WRITE \${man_dir}/typing-tutor.1 \"\${page}\")
  execute_process(COMMAND gzip -9nf \${man_dir}/typing-tutor.1 COMMAND_ERROR_IS_FATAL ANY)
  message(STATUS \"Installing: \${man_dir}/typing-tutor.1.gz\")
")

# The same page filled in for this build's prefix, for the test that checks it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/typing-tutor.1.in)
file(READ ${packaging}/typing-tutor.1.in page)
set(TUTOR_MAN_DATE ${TUTOR_RELEASE_DATE})
set(TUTOR_MAN_PROGRAMS_DIR ${CMAKE_INSTALL_PREFIX}/${TUTOR_INSTALL_PROGRAMS_DIR})
set(TUTOR_MAN_DATA_DIR ${CMAKE_INSTALL_PREFIX}/${TUTOR_INSTALL_DATA_DIR})
set(TUTOR_MAN_UNIT_DIR ${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
string(CONFIGURE "${page}" page @ONLY)
file(WRITE ${CMAKE_BINARY_DIR}/packaging/typing-tutor.1 "${page}")

install(FILES ${packaging}/typing-tutor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/typing-tutor.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The licence as Debian's machine-readable copyright file, and the changelog,
# compressed as Debian keeps it.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" licence_terms "${licence}")
string(REGEX REPLACE "\n$" "" licence_terms "${licence_terms}")
string(REGEX REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
string(REGEX REPLACE "\n" "\n " licence_terms "${licence_terms}")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: typing-tutor

Files: *
Copyright: 2026 The typing-tutor developers
License: Expat
 ${licence_terms}

Files: data/words1.ud data/words/words1.txt
Copyright: 2003 Pavel Maryanov, 2007 Denis V. Sirotkin (fortunes-ru);
 the translators of manpages-ru; 1997-2008 Alexander I. Lebedev (hunspell-ru);
 2020 Denis Mukhametov (russian-bad-words)
License: GPL-3+
Comment: The practice program's Russian words, counted by
 tools/word_lists/make_word_lists.py over the texts of Debian's fortunes-ru
 (GPL-2+) and manpages-ru (GPL-3+), kept where the ru_RU dictionary of
 Debian's hunspell-ru (a BSD-style licence of four clauses) knows them, the
 vulgar ones dropped by the list of the npm package russian-bad-words (MIT).

Files: data/words2.ud data/words/words2.txt
Copyright: Ken Arnold, Amy A. Lewis and the authors of the fortunes (fortunes);
 2000-2011 Kevin Atkinson (SCOWL, hunspell-en-us); 2013 Maurice Butler (badwords-list)
License: GPL-3+
Comment: The practice program's Latin-alphabet words, counted by
 tools/word_lists/make_word_lists.py over the texts of Debian's fortunes
 (BSD-3-clause), kept where the en_US dictionary of Debian's hunspell-en-us
 (SCOWL's permissive licence) knows them, the vulgar ones dropped by the list
 of the npm package badwords-list (MIT).

License: GPL-3+
 This program is free software: you can redistribute it and/or modify it
 under the terms of the GNU General Public License as published by the Free
 Software Foundation, either version 3 of the License, or (at your option)
 any later version.
 .
 On Debian systems, the complete text of the GNU General Public License
 version 3 can be found in /usr/share/common-licenses/GPL-3.
")
configure_file(${packaging}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${TUTOR_DOC_DIR})

# The Debian package. Depends comes from dpkg-shlibdeps over the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME typing-tutor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TUTOR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch-typing tutor for the text terminal, in Russian")
set(CPACK_PACKAGE_DESCRIPTION
"A Russian-language tutor for typing with all ten fingers without looking at
the keys. It runs in any terminal of at least 80x25 cells and shows the colour
text screen it was made for.

The initial course has nine exercises, from the home position to the digits,
with Russian or Latin letters; every keystroke is checked at once and errors
are worked off. The technique course has sixteen exercises of syllables,
letter combinations and words, each followed by a speed test. A practice
program drills the learner's weakest keys from the journal of results.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The install step then sees the prefix /usr (for the manual page), under DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
# Debian strips the sections that only name the compiler, and keeps the
# lintian overrides; the staged tree is finished so before it is packed.
set(CPACK_TUTOR_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianStaging.cmake)
set(CPACK_SOURCE_GENERATOR "")

# With the web server, the description names it, and its unit gets the
# maintainer scripts Debian's helpers write for a service installed disabled.
if(TARGET typing-tutor-web)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

typing-tutor web serves the tutor to web browsers, for a classroom too; its
systemd unit is installed disabled.")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging}/debian/postinst ${packaging}/debian/prerm
                                         ${packaging}/debian/postrm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

# What the package holds and nothing more: the package target (and cpack
# run by itself) builds this, not the tests and benchmarks that the whole
# build holds. CMAKE_BUILD_PARALLEL_LEVEL sets the jobs of that build.
add_custom_target(package_contents)
add_dependencies(package_contents programs changelog)
if(TARGET typing-tutor-web)
  add_dependencies(package_contents typing-tutor-web)
endif()
set(CMAKE_SKIP_PACKAGE_ALL_DEPENDENCY ON)
set(CPACK_INSTALL_COMMANDS "${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target package_contents")
include(CPack)
