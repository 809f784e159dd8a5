# vantorel_embed(<target> <symbol> <file> [DEPENDS <targets...>])
# Compiles <file> into <target> as
#   const std::span<const unsigned char> assets::<symbol>
# whose size is the file's size. Declare the symbol in an assets header.
set(VANTOREL_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)
function(vantorel_embed target symbol file)
  cmake_parse_arguments(E "" "" "DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYMBOL=${symbol}
            -P ${VANTOREL_EMBED_SCRIPT}
    DEPENDS ${file} ${VANTOREL_EMBED_SCRIPT} ${E_DEPENDS}
    COMMENT "Embedding ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
