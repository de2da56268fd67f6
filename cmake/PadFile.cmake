# cmake -DINPUT=<file> -DOUTPUT=<file> -DSIZE=<bytes> -P PadFile.cmake
# Copies INPUT to OUTPUT and pads it with zero bytes to exactly SIZE bytes; fails when INPUT is
# larger than SIZE.
file(SIZE ${INPUT} input_size)
if(input_size GREATER SIZE)
  message(FATAL_ERROR "${INPUT} is ${input_size} bytes, more than the ${SIZE} bytes it must fit in")
endif()
file(COPY_FILE ${INPUT} ${OUTPUT})
execute_process(COMMAND truncate -s ${SIZE} ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot pad ${OUTPUT} to ${SIZE} bytes")
endif()
