# Install: the program, its converter link, a desktop entry and its metainfo,
# the icon, a sample clip, the man page, the bash completion, the changelog
# and the copyright. The Debian package (cmake/package.cmake) is made from
# these same rules.
include(GNUInstallDirs)
install(TARGETS calmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The installed program finds its converter by the same rule as the build:
# <bin>/../lib/calmora/calm/client.exe. The link names Debian's /usr/bin/ffmpeg
# when that is the ffmpeg found, even through another folder on the PATH, so
# the package's link holds on every machine that has the ffmpeg package.
set(CALM_CONVERTER_LINK ${CALM_FFMPEG})
if(EXISTS /usr/bin/ffmpeg)
  file(REAL_PATH ${CALM_FFMPEG} calm_found_ffmpeg)
  file(REAL_PATH /usr/bin/ffmpeg calm_debian_ffmpeg)
  if(calm_found_ffmpeg STREQUAL calm_debian_ffmpeg)
    set(CALM_CONVERTER_LINK /usr/bin/ffmpeg)
  endif()
endif()
# A converter under the same prefix (the package's /usr/bin/ffmpeg) is named by
# a relative path, as Debian wants its links, so the link also holds in an
# unpacked or relocated tree; one elsewhere keeps its absolute path.
install(CODE "
  set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/calmora/calm\")
  set(target \"${CALM_CONVERTER_LINK}\")
  cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX \"\${target}\" NORMALIZE under_prefix)
  if(under_prefix)
    file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/lib/calmora/calm\" \"\${target}\")
  endif()
  file(MAKE_DIRECTORY \"\${dir}\")
  file(REMOVE \"\${dir}/client.exe\")
  file(CREATE_LINK \"\${target}\" \"\${dir}/client.exe\" SYMBOLIC)
  message(STATUS \"Linking: \${dir}/client.exe -> \${target}\")
")
# The desktop entry and the metainfo that software centres read are named by
# the program's AppStream id.
install(FILES ${CMAKE_SOURCE_DIR}/data/io.github.calmora.calmora.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/io.github.calmora.calmora.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/data/calmora.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

# A short shaky clip with sound to try the program on: a test pattern moved by a jitter.
set(CALM_SAMPLE ${CMAKE_BINARY_DIR}/share/calmora/samples/shaky-sample.mp4)
add_custom_command(
  OUTPUT ${CALM_SAMPLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/calmora/samples
  COMMAND ${CALM_FFMPEG} -v error -y
          -f lavfi -i testsrc2=size=400x300:rate=25:duration=4
          -f lavfi -i sine=frequency=440:duration=4
          -filter_complex "[0:v]crop=320:240:40+28*sin(n*1.7)*cos(n*0.31):30+22*cos(n*2.3)*sin(n*0.47),format=yuv420p[v]"
          -map "[v]" -map 1:a -c:v libx264 -preset veryfast -crf 23 -c:a aac -b:a 96k
          -shortest ${CALM_SAMPLE}
  COMMENT "Making the sample clip"
  VERBATIM)
add_custom_target(sample_clip ALL DEPENDS ${CALM_SAMPLE})
install(FILES ${CALM_SAMPLE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/calmora/samples)

# The man page, compressed as Debian keeps them (-n: no name or time inside,
# so the same source gives the same bytes).
set(CALM_MAN_PAGE ${CMAKE_BINARY_DIR}/share/man/man1/calmora.1.gz)
add_custom_command(
  OUTPUT ${CALM_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/man/man1
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/data/calmora.1 > ${CALM_MAN_PAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/data/calmora.1
  COMMENT "Compressing the man page"
  VERBATIM)
add_custom_target(man_page ALL DEPENDS ${CALM_MAN_PAGE})
install(FILES ${CALM_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Where bash-completion loads it on demand, by the command's name.
install(FILES ${CMAKE_SOURCE_DIR}/data/calmora.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME calmora)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The changelog in Debian's format, compressed as the man page is.
set(CALM_CHANGELOG ${CMAKE_BINARY_DIR}/share/doc/calmora/changelog.gz)
add_custom_command(
  OUTPUT ${CALM_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/doc/calmora
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/data/changelog > ${CALM_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CALM_CHANGELOG})
install(FILES ${CALM_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
