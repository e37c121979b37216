# The public half of the release key that signs the hosted site's integrity record: a build
# setting (DOVRO_SITE_PUBLIC_KEY, the Base64 of the 32-byte Ed25519 public key, from the cache or
# the environment; default the identity file's sitePublicKey, which is empty: no key published).
# The About panel, dovro(1) and dovro-cli carry it with its fingerprint, the SHA-256 of the key's
# bytes in groups of four hexadecimal digits, computed here once so they all show the same one.
# Sets DOVRO_SITE_PUBLIC_KEY and DOVRO_SITE_KEY_FINGERPRINT (both empty without a key).
function(dovro_site_key default_key)
  set(DOVRO_SITE_PUBLIC_KEY "$ENV{DOVRO_SITE_PUBLIC_KEY}" CACHE STRING
      "Base64 of the Ed25519 public key that signs the hosted site's record (empty: none)")
  set(key "${DOVRO_SITE_PUBLIC_KEY}")
  if(key STREQUAL "")
    set(key "${default_key}")
  endif()
  set(fingerprint "")
  if(NOT key STREQUAL "")
    # 32 bytes in Base64: 43 characters, the last carrying four zero bits, and one "=".
    if(NOT key MATCHES "^[A-Za-z0-9+/]+[AEIMQUYcgkosw048]=$")
      message(FATAL_ERROR "DOVRO_SITE_PUBLIC_KEY is not the Base64 of a 32-byte Ed25519 key: ${key}")
    endif()
    string(LENGTH "${key}" length)
    if(NOT length EQUAL 44)
      message(FATAL_ERROR "DOVRO_SITE_PUBLIC_KEY is not the Base64 of a 32-byte Ed25519 key: ${key}")
    endif()
    # CMake strings cannot hold the key's bytes; coreutils decode and hash them.
    set(file "${CMAKE_BINARY_DIR}/site-public-key.b64")
    file(WRITE "${file}" "${key}\n")
    execute_process(COMMAND base64 -d "${file}" COMMAND sha256sum
                    OUTPUT_VARIABLE sum RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(failed OR NOT sum MATCHES "^([0-9a-f]+) ")
      message(FATAL_ERROR "could not take the SHA-256 of DOVRO_SITE_PUBLIC_KEY (base64, sha256sum)")
    endif()
    string(SUBSTRING "${CMAKE_MATCH_1}" 0 64 hex)
    foreach(at RANGE 0 60 4)
      string(SUBSTRING "${hex}" ${at} 4 group)
      list(APPEND groups ${group})
    endforeach()
    list(JOIN groups " " fingerprint)
    message(STATUS "Site release key: ${fingerprint}")
  else()
    message(STATUS "Site release key: none published (DOVRO_SITE_PUBLIC_KEY is empty)")
  endif()
  set(DOVRO_SITE_PUBLIC_KEY "${key}" PARENT_SCOPE)
  set(DOVRO_SITE_KEY_FINGERPRINT "${fingerprint}" PARENT_SCOPE)
endfunction()
