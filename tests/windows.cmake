# The test programs of the Windows build, run under wine by `make test-windows`
# (CMAKE_CROSSCOMPILING_EMULATOR is scripts/wine-run.sh): the core's tests, the
# system's tests that mean something on Windows, the windows on the offscreen
# platform, and the runner with the fake converter built as a Windows program.
# The window's job, the steady preview, `calmora --fix` and the installer also
# run with the converter the installer brings, on a clip Debian's ffmpeg makes.
# What only Linux has (/proc, signals, X captions, the Debian package, POSIX
# permissions and links) stays in the Linux programs.

add_executable(calm_fakeclient fakeclient/fakeclient.cpp)
set_target_properties(calm_fakeclient PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

add_library(calm_testsupport STATIC
  support/recording_dialogs.h support/recording_dialogs.cpp
  support/fake_converter.h support/fake_converter.cpp
  support/child_output.h support/child_output.cpp
  support/test_system.h support/windows/test_system.cpp
  support/frame_measures.h support/frame_measures.cpp
  support/recording_process.h support/recording_process.cpp
)
target_include_directories(calm_testsupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(calm_testsupport PUBLIC calm_system GTest::gtest)
# Under wine the build's files are on drive Z:.
target_compile_definitions(calm_testsupport PUBLIC
  CALM_FAKECLIENT_PATH="Z:$<TARGET_FILE:calm_fakeclient>"
  CALM_FFMPEG="Z:${CALM_FFMPEG}"
  CALM_SOURCE_DIR="Z:${CMAKE_SOURCE_DIR}"
  CALM_SAMPLE_CLIP="")
add_dependencies(calm_testsupport calm_fakeclient)

# Listed when ctest runs (under the emulator), so building needs no wine.
# FILTER: cases of a shared test file that need what Windows lacks.
# PROPERTIES: more properties of its tests (the time limit is 120 s).
function(calm_test name)
  cmake_parse_arguments(T "WINDOWS" "FILTER" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_WINDOWS)
    target_link_libraries(${name} PRIVATE calm_windowtestmain ${T_LIBS})
    calm_windows_qt_plugins(${name})
  else()
    target_link_libraries(${name} PRIVATE calm_testsupport GTest::gtest_main ${T_LIBS})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_FILTER)
    set(filter TEST_FILTER ${T_FILTER})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 ${filter}
                       PROPERTIES TIMEOUT 120 ${T_PROPERTIES})
endfunction()

# The clip and Debian's analysis of it (tests/support/real_clip.sh), made on
# the build machine; the Windows programs find it on drive Z:.
set(CALM_REAL_CLIP_FOLDER ${CMAKE_BINARY_DIR}/tests/real-clip)
add_test(NAME RealClip.MadeByDebiansConverter
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/real_clip.sh ${CALM_REAL_CLIP_FOLDER})
set_tests_properties(RealClip.MadeByDebiansConverter PROPERTIES FIXTURES_SETUP real_clip)

calm_test(calm_core_tests
  SOURCES
    core/text/numbers_test.cpp
    core/converter/command_line_test.cpp core/converter/runner_test.cpp
    core/converter/runner_arguments_test.cpp core/converter/windows_runner_test.cpp
    core/converter/converter_build_test.cpp
    core/media/media_descriptions.h core/media/timecode_test.cpp
    core/media/video_extensions_test.cpp core/media/probe_parse_test.cpp
    core/media/media_streams_test.cpp core/media/input_description_test.cpp
    core/settings/settings_file_test.cpp
    core/job/target_test.cpp core/job/commands_test.cpp core/job/transform_streams_test.cpp
    core/job/pass_output_test.cpp core/job/time_left_test.cpp
    core/job/analysis_cache_test.cpp
    core/job/transforms_merge_test.cpp core/job/analysis_stretches_test.cpp
    core/job/analysis_share_test.cpp
    core/preview/loop_test.cpp
    core/path/local_motions_test.cpp core/path/frame_motion_test.cpp
    core/path/camera_path_test.cpp core/path/banded_matrix_test.cpp
    core/path/correction_test.cpp core/path/path_planner_test.cpp core/path/steady_path_test.cpp
  # symbolic links need rights a user does not have on Windows; the user's
  # own folder is a matter of access lists there, not of permission bits; a
  # name there cannot hold a double quote
  FILTER -SameFile.KnowsTheSourceByAnyOfItsNames:AnalysisCacheTest.KeyFromTheRealFiles:AnalysisCacheTest.FolderItMakesIsTheUsersOwn:Runner.PassesArgumentsAndWorkingFolder
  LIBS calm_job calm_preview)

foreach(helper converter_host arguments_echo)
  add_executable(calm_${helper} system/windows/${helper}.cpp)
  target_link_libraries(calm_${helper} PRIVATE calm_system)
  set_target_properties(calm_${helper} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endforeach()
calm_test(calm_system_tests
  SOURCES
    system/profile_test.cpp system/dialogs_test.cpp
    system/windows/process_test.cpp system/windows/folders_test.cpp
    system/windows/profile_file_test.cpp system/windows/console_events_test.cpp
    system/file_commit_test.cpp
  LIBS calm_system)
target_compile_definitions(calm_system_tests PRIVATE
  CALM_CONVERTER_HOST_PATH="Z:$<TARGET_FILE:calm_converter_host>"
  CALM_ARGUMENTS_ECHO_PATH="Z:$<TARGET_FILE:calm_arguments_echo>")
add_dependencies(calm_system_tests calm_converter_host calm_arguments_echo)

calm_test(calm_cli_tests
  SOURCES cli/batch_arguments_test.cpp cli/batch_report_test.cpp
  # its table holds Linux paths
  FILTER -BatchArguments.DefaultTargetKeepsTheSourcesExtension
  LIBS calm_cli)

# The installer, and `calmora --fix` as it installed it, in the build's wine
# prefix. Both change C:\windows\calm, so one runs at a time.
add_test(NAME WindowsInstaller.BringsItsConverterAndLeavesTheUsersOwn
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/windows_installer_test.sh
                 ${CMAKE_BINARY_DIR} ${CALM_INSTALLER} ${CALM_FFMPEG})
add_test(NAME WindowsFix.SteadiesARealClipWithTheInstalledConverter
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/windows_fix_test.sh
                 ${CMAKE_BINARY_DIR} ${CALM_INSTALLER} ${CALM_FFMPEG} ${CALM_REAL_CLIP_FOLDER})
set_tests_properties(WindowsInstaller.BringsItsConverterAndLeavesTheUsersOwn
                     WindowsFix.SteadiesARealClipWithTheInstalledConverter
                     PROPERTIES RESOURCE_LOCK windows_folder TIMEOUT 600)
set_tests_properties(WindowsFix.SteadiesARealClipWithTheInstalledConverter
                     PROPERTIES FIXTURES_REQUIRED real_clip)

add_test(NAME Layers.IncludesStayInTheirLayer
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake)

# The windows, on Qt's offscreen platform.
if(TARGET calm_gui)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_library(calm_windowtestmain STATIC support/window_test_main.cpp support/child.h)
  target_link_libraries(calm_windowtestmain PUBLIC calm_testsupport Qt6::Widgets Qt6::Test)
  calm_test(calm_gui_tests WINDOWS
    SOURCES
      gui/widgets/widgets_test.cpp gui/widgets/gauge_test.cpp
      gui/error_report_test.cpp gui/about_test.cpp
      gui/options_test.cpp gui/options_settings_test.cpp gui/fix_test.cpp
      gui/progress_test.cpp gui/program_test.cpp
    LIBS calm_gui)
  calm_test(calm_shipped_converter_tests WINDOWS
    SOURCES gui/shipped_converter_test.cpp
    LIBS calm_gui
    PROPERTIES FIXTURES_REQUIRED real_clip TIMEOUT 600)
  target_compile_definitions(calm_shipped_converter_tests PRIVATE
    CALM_REAL_CLIP_FOLDER="Z:${CALM_REAL_CLIP_FOLDER}")
endif()
