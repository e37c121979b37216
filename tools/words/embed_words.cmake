# Turns the page's passphrase word list (ui/phrase/words.js) into a C++ initializer list, so that
# the native generator draws from the very same 180 words.
#   cmake -DINPUT=ui/phrase/words.js -DOUTPUT=.../passphrase_words.inc -P embed_words.cmake
file(READ "${INPUT}" source)
# The list is written as quoted runs of space-separated words.
string(REGEX MATCHALL "'[a-z ]+'" runs "${source}")
set(words "")
foreach(run ${runs})
  string(REPLACE "'" "" run "${run}")
  string(REPLACE " " ";" run_words "${run}")
  list(APPEND words ${run_words})
endforeach()
list(LENGTH words count)
if(NOT count EQUAL 180)
  message(FATAL_ERROR "${INPUT}: expected 180 passphrase words, found ${count}")
endif()
set(body "// Generated from ui/phrase/words.js at build time; do not edit.\n")
foreach(word ${words})
  string(APPEND body "\"${word}\",\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${body}")
# Rewritten only when the list changed, so that nothing rebuilds needlessly.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
