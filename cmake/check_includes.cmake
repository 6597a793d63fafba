# Which layer may include what, read from the sources' own #include lines:
#   core/    standard C++, other core folders and system/'s interfaces
#   system/  standard C++ and its own headers; POSIX headers only in posix/,
#            Windows headers only in windows/
#   cli/     core/ and system/, never gui/
#   gui/     anything but cli/
# Run as: cmake -DSOURCE_DIR=<checkout> -P cmake/check_includes.cmake
set(posix_headers "unistd|fcntl|poll|spawn|pthread|termios|dirent|pwd|grp|signal|dlfcn|sys/[a-z_]+|linux/[a-z_]+")
set(windows_headers "windows|winbase|winnt|winerror|winioctl|processthreadsapi|handleapi|fileapi|shlobj|knownfolders|io|direct|process|conio|shellapi")
set(faults "")

function(calm_check_files sources pattern why)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^#include ${pattern}")
    foreach(line ${lines})
      file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
      list(APPEND faults "${name}: ${line} (${why})")
    endforeach()
  endforeach()
  set(faults ${faults} PARENT_SCOPE)
endfunction()

function(calm_check folder pattern why)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp)
  calm_check_files("${sources}" "${pattern}" "${why}")
  set(faults ${faults} PARENT_SCOPE)
endfunction()

calm_check(core "<Q" "the core has no Qt")
calm_check(core "\"(gui|cli)/" "the core knows no front end")
calm_check(core "<(${posix_headers})\\.h>" "the operating system is reached through system/")
calm_check(system "<Q" "the system layer has no Qt")
calm_check(system "\"(core|gui|cli)/" "the system layer knows nothing of the program")
calm_check(cli "<Q" "the command line has no Qt")
calm_check(cli "\"gui/" "the front ends stay apart")
calm_check(cli "<(${posix_headers})\\.h>" "the operating system is reached through system/")
calm_check(gui "\"cli/" "the front ends stay apart")
calm_check(gui "<(${posix_headers})\\.h>" "the operating system is reached through system/")
# In system/ itself, outside posix/, the interfaces hold no POSIX header.
file(GLOB system_interfaces ${SOURCE_DIR}/src/system/*.h ${SOURCE_DIR}/src/system/*.cpp)
calm_check_files("${system_interfaces}" "<(${posix_headers})\\.h>" "POSIX headers belong in system/posix/")
# Windows headers only in system/windows/, which in turn holds no POSIX header.
foreach(folder core cli gui)
  calm_check(${folder} "<(${windows_headers})\\.h>" "the operating system is reached through system/")
endforeach()
file(GLOB_RECURSE system_not_windows ${SOURCE_DIR}/src/system/*.h ${SOURCE_DIR}/src/system/*.cpp)
list(FILTER system_not_windows EXCLUDE REGEX "/src/system/windows/")
calm_check_files("${system_not_windows}" "<(${windows_headers})\\.h>" "Windows headers belong in system/windows/")
calm_check(system/windows "<(${posix_headers})\\.h>" "POSIX headers belong in system/posix/")

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that cross a layer:\n  ${text}")
endif()
message(STATUS "Every include stays in its layer")
