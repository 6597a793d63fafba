# The Windows installer, calmora-<version>-setup.exe, made by NSIS from
# data/windows/calmora.nsi: the program in Program Files, a Start-menu entry,
# an uninstaller, "Open with Calmora" for the video types the program takes,
# and the converter with its licences.
find_program(CALM_MAKENSIS makensis REQUIRED)

set(calm_installer_dir ${CMAKE_BINARY_DIR}/installer)
set(CALM_INSTALLER ${CMAKE_BINARY_DIR}/calmora-${PROJECT_VERSION}-setup.exe)

# The video types, read from the list the program itself checks against.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/core/media/video_extensions.h calm_types_line
     REGEX "^ *\"\\*\\.")
string(REGEX MATCHALL "\\*\\.[A-Za-z0-9]+" calm_types "${calm_types_line}")
set(calm_types_nsh "; Made by cmake/windows_installer.cmake from src/core/media/video_extensions.h.\n")
string(APPEND calm_types_nsh "!macro ForEachVideoType MACRO\n")
foreach(type ${calm_types})
  string(SUBSTRING "${type}" 1 -1 ext)
  string(TOLOWER "${ext}" ext)
  string(APPEND calm_types_nsh "  !insertmacro \${MACRO} \"${ext}\"\n")
endforeach()
string(APPEND calm_types_nsh "!macroend\n")
file(WRITE ${calm_installer_dir}/video_types.nsh "${calm_types_nsh}")

add_custom_command(
  OUTPUT ${CALM_INSTALLER}
  COMMAND ${CMAKE_STRIP} -o ${calm_installer_dir}/calmora.exe $<TARGET_FILE:calmora>
  COMMAND ${CALM_MAKENSIS} -V2 -NOCD
          -DVERSION=${PROJECT_VERSION}
          -DPROGRAM=${calm_installer_dir}/calmora.exe
          -DLICENSE=${PROJECT_SOURCE_DIR}/data/copyright
          -DTYPES=${calm_installer_dir}/video_types.nsh
          -DCONVERTER=${CALM_FFMPEG}
          -DCONVERTER_TEXTS=${CALM_CONVERTER_TEXTS}
          -DOUTFILE=${CALM_INSTALLER}
          ${PROJECT_SOURCE_DIR}/data/windows/calmora.nsi
  DEPENDS calmora ${PROJECT_SOURCE_DIR}/data/windows/calmora.nsi
          ${calm_installer_dir}/video_types.nsh ${PROJECT_SOURCE_DIR}/data/copyright
          ${CALM_FFMPEG} ${CALM_CONVERTER_TEXTS}/SOURCES.txt
  COMMENT "Making ${CALM_INSTALLER}"
  VERBATIM)
add_custom_target(installer ALL DEPENDS ${CALM_INSTALLER})
