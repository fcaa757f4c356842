# Embeds a generated file in a target as a read-only byte block.
# C++ sees it as
#   extern "C" const unsigned char SYMBOL[];      // the bytes, followed by one 0 byte
#   extern "C" const unsigned char SYMBOL_end[];  // one past the last byte of the file
# The trailing 0 lets a text file serve as a C string without a copy. The WebAssembly
# assembler wants a section of its own for each block and the symbols' sizes.
function(vantorel_embed target symbol file)
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S)
  file(WRITE ${asm}.in
"#if defined(__wasm__)
    .section .rodata.${symbol},\"\",@
#elif defined(_WIN32)
    .section .rdata,\"dr\"
#else
    .section .rodata
#endif
    .globl ${symbol}
    .globl ${symbol}_end
    .balign 16
${symbol}:
    .incbin \"${file}\"
${symbol}_end:
    .byte 0
#if defined(__wasm__)
    .size ${symbol}, ${symbol}_end - ${symbol} + 1
    .size ${symbol}_end, 1
#endif
#if defined(__ELF__)
    .section .note.GNU-stack,\"\",@progbits
#endif
")
  configure_file(${asm}.in ${asm} COPYONLY)
  target_sources(${target} PRIVATE ${asm})
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${file})
endfunction()
