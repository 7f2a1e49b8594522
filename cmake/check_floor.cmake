# Refuses, file by file, what a folder of the program may not hold: an
# #include that climbs out of its folder ("../", which the compiler would
# find through the including file's own folder, past the floors' include
# views), and in a pure floor anything of the system: a POSIX header, the
# environment (getenv) or a clock. The build runs it on every floor before
# the floor's library (see nvman_floor in CMakeLists.txt), and on main.cpp,
# the tools, the test support and the tests for "../" alone.
#
#   cmake -DFILES="a.cpp|b.h" [-DPURE=ON] [-DSTAMP=file] -P check_floor.cmake
#
# Fails naming each file, line and what it holds; writes STAMP when all is well.
if(NOT DEFINED FILES)
  message(FATAL_ERROR "check_floor.cmake: FILES is not set")
endif()
string(REPLACE "|" ";" files "${FILES}")

set(include_start "^[ \t]*#[ \t]*include[ \t]*")
set(climbing "${include_start}[\"<][^\">]*\\.\\./")
# unistd.h, fcntl.h, sys/*.h, termios.h, signal.h, poll.h, pthread.h,
# dirent.h and their kin, Windows' own (windows.h, io.h, shellapi.h, ...),
# and the C++ headers of signals, clocks and threads.
set(system_header
    "${include_start}<((unistd|fcntl|termios|signal|poll|pthread|dirent|pty|utmp|langinfo|locale|time|dlfcn|spawn|sched|semaphore|pwd|grp|syslog|netdb|glob|wordexp|ucontext|windows|winbase|wincon|winnt|io|conio|direct|process|shellapi|shlobj)\\.h|(sys|arpa|netinet|linux|asm)/[^>]*|csignal|ctime|clocale|thread)>")
set(environment "(^|[^A-Za-z0-9_])(secure_)?getenv[ \t]*\\(")
set(clock "clock::now|clock_gettime|gettimeofday|(^|[^A-Za-z0-9_])time[ \t]*\\([ \t]*(nullptr|NULL|0|&)")

set(problems "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*//")
      continue()  # a comment may name anything
    endif()
    set(what "")
    if(line MATCHES "${climbing}")
      set(what "an include that climbs out of its folder (\"../\"): include it by its floor, as \"floor/name.h\"")
    elseif(PURE AND line MATCHES "${system_header}")
      set(what "a header of the system in a pure floor: that belongs in a system wing (posix/, windows/)")
    elseif(PURE AND line MATCHES "${environment}")
      set(what "the environment (getenv) in a pure floor: pass the value in")
    elseif(PURE AND line MATCHES "${clock}")
      set(what "a clock in a pure floor: pass the time in")
    endif()
    if(NOT what STREQUAL "")
      string(STRIP "${line}" shown)
      string(APPEND problems "${file}:${number}: ${what}\n    ${shown}\n")
    endif()
  endforeach()
endforeach()

if(NOT problems STREQUAL "")
  message(FATAL_ERROR "${problems}")
endif()
if(DEFINED STAMP)
  file(WRITE "${STAMP}" "")
endif()
