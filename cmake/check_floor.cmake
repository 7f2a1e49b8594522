# Refuses, file by file, what a folder of the program may not hold: an
# #include that climbs out of its folder ("../", which the compiler would
# find through the including file's own folder, past the floors' include
# views), and in a pure floor anything of the system: a header not on the
# list of standard headers a pure floor may use (the POSIX and C library
# ones, <fstream>, <thread> and the clocks are not on it), a file system
# call of <filesystem> (a path is only a name), the environment (getenv) or
# a clock. The build runs it on every floor before the floor's library (see
# nvman_floor in CMakeLists.txt), and on main.cpp, the tools, the test
# support and the tests for "../" alone.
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
# The standard headers a pure floor may include: the language's and the
# library's containers, text, numbers and algorithms. To let another in, add
# it here, if it does nothing with the system (no files, streams of files,
# threads, clocks, signals or locales).
set(pure_headers
    algorithm array bitset cassert cctype cerrno charconv cinttypes climits cmath compare concepts cstddef cstdint
    cstdio cstdlib cstring deque exception filesystem functional initializer_list iomanip ios iosfwd istream iterator
    limits list map memory new numeric optional ostream set span sstream stdexcept string string_view system_error
    tuple type_traits unordered_map unordered_set utility variant vector)
list(JOIN pure_headers "|" pure_alternatives)
set(angled_include "${include_start}<([^>]*)>")
set(allowed_header "${include_start}<(${pure_alternatives})>")
# What of <filesystem> touches the disk: a pure floor holds paths, as names.
set(file_system_call
    "filesystem::(canonical|weakly_canonical|absolute|relative|proximate|exists|status|symlink_status|is_[a-z_]+|file_size|hard_link_count|last_write_time|permissions|read_symlink|remove|remove_all|rename|resize_file|space|temp_directory_path|current_path|equivalent|copy|copy_file|copy_symlink|create_[a-z_]+|directory_iterator|recursive_directory_iterator|directory_entry)([^A-Za-z0-9_]|$)")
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
    elseif(PURE AND line MATCHES "${angled_include}" AND NOT line MATCHES "${allowed_header}")
      set(what "a header of the system in a pure floor (not on the list in cmake/check_floor.cmake): that belongs in a system wing (posix/, windows/)")
    elseif(PURE AND line MATCHES "${file_system_call}")
      set(what "a call on the file system in a pure floor: that belongs in a system wing (posix/, windows/), behind FileSystem")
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
