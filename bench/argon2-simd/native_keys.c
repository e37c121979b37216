/* Prints native libsodium's Argon2id13 key in hex for each line "PHRASE_HEX SALT_HEX OPS MEMLIMIT
   OUTLEN" on stdin: the reference the SIMD module's keys are checked against. */
#include <sodium.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  char phrase_hex[513], salt_hex[33];
  unsigned long long ops;
  size_t mem, outlen;
  if (sodium_init() < 0) return 1;
  while (scanf("%512s %32s %llu %zu %zu", phrase_hex, salt_hex, &ops, &mem, &outlen) == 5) {
    unsigned char phrase[256], salt[16], out[256];
    size_t phrase_len = 0, salt_len = 0;
    if (strcmp(phrase_hex, "-") == 0) phrase_hex[0] = '\0';
    if (sodium_hex2bin(phrase, sizeof phrase, phrase_hex, strlen(phrase_hex), NULL, &phrase_len,
                       NULL) != 0 ||
        sodium_hex2bin(salt, sizeof salt, salt_hex, strlen(salt_hex), NULL, &salt_len, NULL) != 0 ||
        salt_len != sizeof salt || outlen > sizeof out) {
      return 2;
    }
    if (crypto_pwhash(out, outlen, (const char *) phrase, phrase_len, salt, ops, mem,
                      crypto_pwhash_ALG_ARGON2ID13) != 0) {
      puts("error");
      continue;
    }
    char hex[513];
    puts(sodium_bin2hex(hex, sizeof hex, out, outlen));
  }
  return 0;
}
