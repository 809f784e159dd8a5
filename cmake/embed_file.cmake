# Script mode: writes OUT, a C++ file holding the bytes of IN as assets::SYMBOL.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" n)
math(EXPR size "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}" "// Generated from ${IN}; do not edit.\n#include <span>\nnamespace assets {\nnamespace {\nalignas(8) const unsigned char kData[${size}] = {\n${bytes}\n};\n}  // namespace\nextern const std::span<const unsigned char> ${SYMBOL};\nconst std::span<const unsigned char> ${SYMBOL}{kData, ${size}};\n}  // namespace assets\n")
