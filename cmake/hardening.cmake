# Hardening of every build but the sanitizers' (which bring checks of their
# own): a stack protector and stack-clash probes, control-flow protection
# where the compiler has it, position-independent executables, a read-only
# relocation table bound at start (full RELRO), and the checked string and
# memory functions of _FORTIFY_SOURCE where the code is optimised. A
# distribution's own flags (dpkg-buildflags) come in CXXFLAGS and LDFLAGS;
# what they already set is not set twice.
option(NVMAN_HARDENING "Build with stack protector, _FORTIFY_SOURCE, PIE and full RELRO" ON)
# Windows builds go without: the cross compiler crashes on stack-clash probes
# and its linker has no RELRO (its own defaults give ASLR and DEP).
if(NOT NVMAN_HARDENING OR NVMAN_SANITIZE OR NVMAN_FUZZ OR WIN32)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES CXX)

foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "NVMAN_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    add_compile_options(${flag})
  endif()
endforeach()

# _FORTIFY_SOURCE needs optimisation; a level given in CXXFLAGS stands.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>
                      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
endif()

add_link_options(LINKER:-z,relro LINKER:-z,now)
