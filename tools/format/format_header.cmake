# Writes the vault format's fixed values from ui/engine/format.json into a C++ header, so that the
# native library and the page read the very same schemas, limits, prefixes, markers and presets.
# Runs when CMake configures; format.json is a configure dependency, so an edit reconfigures.
function(dovro_write_format_header json_path header_path)
  file(READ "${json_path}" format)
  set(body "// Generated from ui/engine/format.json when CMake configures; do not edit.\n")
  string(APPEND body "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n#include <string_view>\n\n")
  string(APPEND body "namespace dovro::vault {\n\n")

  foreach(pair IN ITEMS
      "kSchemaV1=schemaV1" "kSchemaV2=schemaV2" "kKdfAlgorithm=kdfAlgorithm"
      "kAeadAlgorithm=aeadAlgorithm" "kTextPrefixV1=textPrefixV1" "kTextPrefixV2=textPrefixV2"
      "kSheetBegin=sheetBegin" "kSheetEnd=sheetEnd" "kDefaultPresetKey=defaultPresetKey"
      "kPaperBegin=paperBegin" "kPaperEnd=paperEnd" "kPaperCheckAlphabet=paperCheckAlphabet")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 name)
    list(GET pair 1 key)
    string(JSON value GET "${format}" ${key})
    if(value MATCHES "[\"\\\\]")
      message(FATAL_ERROR "${json_path}: ${key} holds a quote or a backslash")
    endif()
    string(APPEND body "inline constexpr std::string_view ${name} = \"${value}\";\n")
  endforeach()
  string(APPEND body "\n")

  foreach(pair IN ITEMS
      "std::uint64_t kDefaultOpslimit=defaultOpslimit" "std::uint64_t kDefaultMemlimit=defaultMemlimit"
      "std::uint64_t kMinOpslimit=minOpslimit" "std::uint64_t kMaxOpslimit=maxOpslimit"
      "std::uint64_t kMinMemlimit=minMemlimit" "std::uint64_t kMaxMemlimit=maxMemlimit"
      "std::size_t kSaltBytes=saltBytes" "std::size_t kNonceBytes=nonceBytes"
      "std::size_t kKeyBytes=keyBytes" "std::size_t kTagBytes=tagBytes"
      "std::size_t kMaxPlaintextBytes=maxPlaintextBytes"
      "std::size_t kMaxCiphertextBytes=maxCiphertextBytes"
      "std::size_t kMaxNestingDepth=maxNestingDepth" "std::size_t kMaxInputBytes=maxInputBytes"
      "std::size_t kPaperCheckLength=paperCheckLength" "std::size_t kPaperPiece=paperPiece"
      "std::size_t kPaperGroup=paperGroup")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 name)
    list(GET pair 1 key)
    string(JSON value GET "${format}" ${key})
    if(NOT value MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${json_path}: ${key} is not a whole number")
    endif()
    string(APPEND body "inline constexpr ${name} = ${value};\n")
  endforeach()

  # The input limit as messages name it. A literal, so that constant messages can be joined to it.
  string(JSON max_input GET "${format}" maxInputBytes)
  math(EXPR max_input_mib "${max_input} / 1048576")
  math(EXPR max_input_rest "${max_input} % 1048576")
  if(NOT max_input_rest EQUAL 0)
    message(FATAL_ERROR "${json_path}: maxInputBytes is not a whole number of MiB")
  endif()
  string(APPEND body "#define DOVRO_MAX_INPUT_SIZE \"${max_input_mib} MiB\"\n")

  string(APPEND body "\nstruct LockPreset {\n  std::string_view key;\n  std::uint64_t opslimit;\n"
                     "  std::uint64_t memlimit;\n  std::string_view label;\n  std::string_view hint;\n};\n\n"
                     "inline constexpr LockPreset kLockPresets[] = {\n")
  string(JSON count LENGTH "${format}" lockPresets)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    set(row "")
    foreach(field key opslimit memlimit label hint)
      string(JSON value GET "${format}" lockPresets ${i} ${field})
      if(field MATCHES "limit$")
        string(APPEND row "${value}, ")
      else()
        string(APPEND row "\"${value}\", ")
      endif()
    endforeach()
    string(REGEX REPLACE ", $" "" row "${row}")
    string(APPEND body "    {${row}},\n")
  endforeach()
  string(APPEND body "};\n\n}  // namespace dovro::vault\n")

  dovro_write_if_changed("${header_path}" "${body}")
endfunction()

# Writes the recovery sheet's lines from ui/engine/sheet.json into a C++ header: the page builds
# its sheets from the same file, so the two sheets are one text. The rules of the lines (version
# tags, placeholders) are in the file itself.
function(dovro_write_sheet_header json_path header_path)
  file(READ "${json_path}" sheet)
  set(body "// Generated from ui/engine/sheet.json when CMake configures; do not edit.\n")
  string(APPEND body "#pragma once\n\n#include <string_view>\n\nnamespace dovro::vault {\n\n")
  string(APPEND body "inline constexpr std::string_view kSheetLines[] = {\n")
  string(JSON count LENGTH "${sheet}" lines)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON line GET "${sheet}" lines ${i})
    dovro_cpp_literal(line)
    string(APPEND body "    ${line},\n")
  endforeach()
  string(APPEND body "};\n\n}  // namespace dovro::vault\n")
  dovro_write_if_changed("${header_path}" "${body}")
endfunction()

# Makes the text in `var` a C++ string literal, quotes included.
function(dovro_cpp_literal var)
  string(REPLACE "\\" "\\\\" text "${${var}}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${var} "\"${text}\"" PARENT_SCOPE)
endfunction()

# Writes a generated header only when its text changed, so that nothing rebuilds needlessly.
function(dovro_write_if_changed path text)
  file(WRITE "${path}.tmp" "${text}")
  file(COPY_FILE "${path}.tmp" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.tmp")
endfunction()

# Writes the format's messages from ui/engine/messages.json into a C++ header: the page's engine
# reports the same texts from the same file, so a sentence is changed in one place. Each key
# becomes a constant named k + the key with its first letter raised (emptyMessage: kEmptyMessage).
function(dovro_write_messages_header json_path header_path)
  file(READ "${json_path}" messages)
  set(body "// Generated from ui/engine/messages.json when CMake configures; do not edit.\n")
  string(APPEND body "#pragma once\n\n#include <string_view>\n\nnamespace dovro::vault::messages {\n\n")
  string(JSON count LENGTH "${messages}")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON key MEMBER "${messages}" ${i})
    if(key STREQUAL "about")
      continue()
    endif()
    string(JSON text GET "${messages}" ${key})
    string(SUBSTRING "${key}" 0 1 first)
    string(SUBSTRING "${key}" 1 -1 rest)
    string(TOUPPER "${first}" first)
    dovro_cpp_literal(text)
    string(APPEND body "inline constexpr std::string_view k${first}${rest} = ${text};\n")
  endforeach()
  string(APPEND body "\n}  // namespace dovro::vault::messages\n")
  dovro_write_if_changed("${header_path}" "${body}")
endfunction()
