# The Windows build (`make windows`): cross-built with MinGW-w64 against the
# static Qt of scripts/build-windows-qt.sh, so calmora.exe is one file that
# needs only the system's own DLLs. Tests run under wine (`make test-windows`).

# The converter the installer brings along and the tests with real clips run:
# the static ffmpeg.exe that scripts/build-windows-ffmpeg.sh installs under the
# prefix `make windows` hands in, its licences under share/.
set(CALM_WINDOWS_CONVERTER "" CACHE PATH "Prefix of scripts/build-windows-ffmpeg.sh")
set(CALM_FFMPEG ${CALM_WINDOWS_CONVERTER}/bin/ffmpeg.exe)
set(CALM_CONVERTER_TEXTS ${CALM_WINDOWS_CONVERTER}/share)
if(NOT EXISTS ${CALM_FFMPEG} OR NOT EXISTS ${CALM_CONVERTER_TEXTS}/SOURCES.txt)
  message(FATAL_ERROR "No Windows converter under '${CALM_WINDOWS_CONVERTER}': give "
                      "-DCALM_WINDOWS_CONVERTER=<prefix of scripts/build-windows-ffmpeg.sh> "
                      "or run 'make windows'.")
endif()
set(CALM_SAMPLE "")

# The C and C++ runtimes and winpthreads inside every program, so none needs a
# DLL beside it (wine finds no MinGW DLL either).
add_link_options(-static)
# GCC 12 warns of overlapping copies inside std::string's own operator+ when it
# inlines MinGW's libstdc++ (GCC bug 105329); the code is fine.
add_compile_options(-Wno-restrict)
# Text and paths are UTF-8 bytes; the wide-character functions take UTF-16.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# The version resource and the manifest are compiled by windres.
enable_language(RC)

# A Windows program of ours: no console window, the manifest (UTF-8 as the
# code page, the Windows versions it knows) and the version resource.
function(calm_windows_program target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/calmora.rc.in
                 ${CMAKE_BINARY_DIR}/calmora.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/calmora.rc)
  set_property(SOURCE ${CMAKE_BINARY_DIR}/calmora.rc APPEND PROPERTY OBJECT_DEPENDS
               ${PROJECT_SOURCE_DIR}/data/windows/calmora.manifest)
endfunction()

# Qt's static plugins: a static program links the platform it draws on; the
# offscreen one serves the tests and the screenshots under wine.
function(calm_windows_qt_plugins target)
  qt_import_plugins(${target} INCLUDE Qt6::QWindowsIntegrationPlugin
                    Qt6::QOffscreenIntegrationPlugin)
endfunction()

# GoogleTest from Debian's source (package googletest), built for Windows here.
macro(calm_windows_gtest)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(library gtest gtest_main gmock)
    if(NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
endmacro()
