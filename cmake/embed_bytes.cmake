# Writes a C++ source whose function nv::NAME returns the bytes of the file
# INPUT, and beside it the header that declares the function (same name, .h).
# Usage: cmake -DINPUT=file -DOUTPUT=source.cpp -DNAME=Function -P embed_bytes.cmake
get_filename_component(input_name "${INPUT}" NAME)
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
"// Made by cmake/embed_bytes.cmake from ${input_name}; do not edit.
#include <string_view>

namespace nv {

std::string_view ${NAME}() {
  static const unsigned char bytes[${size} + 1] = {
    ${bytes}0};
  return {reinterpret_cast<const char*>(bytes), ${size}};
}

}  // namespace nv
")
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
get_filename_component(output_base "${OUTPUT}" NAME_WE)
file(WRITE "${output_dir}/${output_base}.h.new"
"// Made by cmake/embed_bytes.cmake; do not edit.
#pragma once

#include <string_view>

namespace nv {

// The bytes of ${input_name}, compiled into the program.
std::string_view ${NAME}();

}  // namespace nv
")
# Only changed files are rewritten, so that nothing is rebuilt needlessly.
foreach(made "${OUTPUT}" "${output_dir}/${output_base}.h")
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${made}.new" "${made}")
  file(REMOVE "${made}.new")
endforeach()
