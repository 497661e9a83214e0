# Turns a text file into a C++ source that defines it as a char array and its
# size, so the library carries the file without reading anything at run time.
# Run as: cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -P embed_text.cmake
# It defines tessmark::<SYMBOL> (the bytes, NUL-terminated) and
# tessmark::<SYMBOL>Size (the byte count without the NUL).

cmake_minimum_required(VERSION 3.22)

file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," chars "${bytes}")
# Sixteen bytes a line keeps the generated file readable.
string(REGEX REPLACE "(('[^']+',){16})" "\\1\n    " chars "${chars}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <cstddef>\n\n"
  "namespace tessmark {\n\n"
  "extern const char ${SYMBOL}[];\n"
  "extern const std::size_t ${SYMBOL}Size;\n\n"
  "const char ${SYMBOL}[] = {\n    ${chars}'\\0'};\n"
  "const std::size_t ${SYMBOL}Size = ${size};\n\n"
  "}  // namespace tessmark\n")
# Rewriting only on change spares the library a relink.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
