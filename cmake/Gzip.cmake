# Build step (cmake -P): compresses INPUT into OUTPUT as Debian wants it, at the highest level and
# without a name or time stamp in the header, so that the same input gives the same bytes.
execute_process(COMMAND gzip -9 -n -c "${INPUT}" OUTPUT_FILE "${OUTPUT}.tmp" RESULT_VARIABLE failed)
if(failed)
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "gzip ${INPUT}: ${failed}")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
