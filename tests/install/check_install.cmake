# Usage: cmake -DBUILD_DIR=... -DPREFIX=... -DEXPECTED=<relative paths> -DVALIDATE=<desktop-file-validate>
#        -P check_install.cmake
# Installs BUILD_DIR into PREFIX and fails unless exactly the EXPECTED files
# arrive, every PNG icon has the size its folder names, and the desktop
# entry validates and points at an installed icon (and program, if built).

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
set(wanted ${EXPECTED})
list(SORT wanted)
if(NOT installed STREQUAL wanted)
  set(missing ${wanted})
  list(REMOVE_ITEM missing ${installed})
  set(unexpected ${installed})
  list(REMOVE_ITEM unexpected ${wanted})
  message(FATAL_ERROR "installed files differ\n  missing: ${missing}\n  unexpected: ${unexpected}")
endif()

# A PNG keeps its width and height as 32-bit big-endian numbers at byte 16.
foreach(path IN LISTS installed)
  if(path MATCHES "/hicolor/([0-9]+)x([0-9]+)/apps/[^/]+\\.png$")
    set(size ${CMAKE_MATCH_1})
    file(READ "${PREFIX}/${path}" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 8 width)
    string(SUBSTRING "${header}" 40 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
      message(FATAL_ERROR "${path} is not a ${size}x${size} PNG (${width}x${height})")
    endif()
  endif()
endforeach()

set(entry "${PREFIX}/share/applications/tarvelon.desktop")
execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate rejects ${entry}:\n${output}")
endif()

file(STRINGS "${entry}" icon REGEX "^Icon=")
string(REGEX REPLACE "^Icon=" "" icon "${icon}")
if(NOT EXISTS "${PREFIX}/share/icons/hicolor/scalable/apps/${icon}.svg")
  message(FATAL_ERROR "the entry's icon '${icon}' is not installed")
endif()
file(STRINGS "${entry}" program REGEX "^Exec=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" program "${program}")
if(EXISTS "${PREFIX}/bin" AND NOT EXISTS "${PREFIX}/bin/${program}")
  message(FATAL_ERROR "the entry runs '${program}', which is not installed")
endif()
