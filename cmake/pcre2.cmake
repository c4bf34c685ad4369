# PCRE2's 16-bit library, static, for the build at hand: the Windows builds
# take the cross-built one of their architecture, the host builds (native
# tests, sanitizers) the host one. Made by scripts/build-pcre2.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(velmora_pcre2_arch x86_64)
elseif(WIN32)
  set(velmora_pcre2_arch i686)
else()
  set(velmora_pcre2_arch host)
endif()
set(VELMORA_PCRE2_DIR ${PROJECT_SOURCE_DIR}/.deps/pcre2-${velmora_pcre2_arch} CACHE PATH
    "Static PCRE2, 16-bit (include/pcre2.h, lib/libpcre2-16.a), made by scripts/build-pcre2")
if(NOT EXISTS ${VELMORA_PCRE2_DIR}/lib/libpcre2-16.a OR NOT EXISTS ${VELMORA_PCRE2_DIR}/include/pcre2.h)
  message(FATAL_ERROR "No PCRE2 in ${VELMORA_PCRE2_DIR}: run scripts/setup")
endif()
add_library(velmora_pcre2 STATIC IMPORTED)
set_target_properties(velmora_pcre2 PROPERTIES
  IMPORTED_LOCATION ${VELMORA_PCRE2_DIR}/lib/libpcre2-16.a
  INTERFACE_INCLUDE_DIRECTORIES ${VELMORA_PCRE2_DIR}/include
  # A static library (no dllimport), and the code unit of Windows' wide calls.
  INTERFACE_COMPILE_DEFINITIONS "PCRE2_STATIC;PCRE2_CODE_UNIT_WIDTH=16")
