# Prints what a DOS executable built by pennaro.ld asks of the machine: the
# load image (code and initialised data, read from the file) and the
# conventional memory of the whole program (PSP, code, and the 64 KB data
# segment with BSS, heap and stack). Run as cmake -DEXE=file -P figures.cmake.
file(READ ${EXE} header LIMIT 32 HEX)
function(word offset var)
  math(EXPR at "${offset} * 2")
  string(SUBSTRING ${header} ${at} 4 hex)
  string(SUBSTRING ${hex} 0 2 lo)
  string(SUBSTRING ${hex} 2 2 hi)
  math(EXPR value "0x${hi}${lo}")
  set(${var} ${value} PARENT_SCOPE)
endfunction()
word(2 lastPage)    # bytes in the last page
word(4 pages)       # 512-byte pages
word(8 headerParas)
word(14 dataPara)   # SS: the data segment, in paragraphs behind the code
if(lastPage EQUAL 0)
  math(EXPR fileBytes "${pages} * 512")
else()
  math(EXPR fileBytes "(${pages} - 1) * 512 + ${lastPage}")
endif()
math(EXPR loadBytes "${fileBytes} - ${headerParas} * 16")
math(EXPR codeBytes "${dataPara} * 16")
math(EXPR dataBytes "${loadBytes} - ${codeBytes}")
math(EXPR memoryBytes "256 + ${codeBytes} + 65536")  # PSP, code, data segment
math(EXPR memoryKb "(${memoryBytes} + 1023) / 1024")
get_filename_component(name ${EXE} NAME)
message("${name}: load image ${loadBytes} bytes (code ${codeBytes}, data ${dataBytes}); "
        "conventional memory ${memoryBytes} bytes (${memoryKb} KB: PSP, code, 64 KB data segment)")

# With -DCHECK_LIMITS=ON: the program's targets. The load image fits one
# 64 KB read, and the whole program leaves the command interpreter room
# within 160 KB of conventional memory while "pause" runs.
if(CHECK_LIMITS)
  if(loadBytes GREATER 65536)
    message(FATAL_ERROR "${name}: load image of ${loadBytes} bytes is over 64 KB")
  endif()
  if(memoryBytes GREATER 163840)
    message(FATAL_ERROR "${name}: ${memoryBytes} bytes of conventional memory is over 160 KB")
  endif()
endif()
