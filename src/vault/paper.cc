#include "vault/paper.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "vault/constants.h"
#include "vault/crypto.h"
#include "vault/messages.h"
#include "vault/unicode.h"

namespace dovro::vault {
namespace {

constexpr std::string_view kMalformedSheet = messages::kSheetMalformed;
constexpr std::string_view kIdMismatch = messages::kPaperIdMismatch;

Error LineMismatch(int number) {
  return Error{Filled(messages::kPaperLineMismatch, {std::to_string(number)}),
               ErrorKind::kMalformed};
}

Error LineMissing(int number) {
  return Error{Filled(messages::kPaperLineMissing, {std::to_string(number)}),
               ErrorKind::kMalformed};
}

bool IsB64url(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

bool AllB64url(std::string_view text) { return std::all_of(text.begin(), text.end(), IsB64url); }

bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string WithoutWhiteSpace(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    if (!IsWhiteSpace(NextCodePoint(text, i))) out.append(text.substr(start, i - start));
  }
  return out;
}

// Where the last white space of `text` ends, or 0 when there is none.
std::size_t AfterLastWhiteSpace(std::string_view text) {
  std::size_t after = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (IsWhiteSpace(NextCodePoint(text, i))) after = i;
  }
  return after;
}

// Where the first white space of `text` starts, or its size.
std::size_t FirstWhiteSpace(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    if (IsWhiteSpace(NextCodePoint(text, i))) return start;
  }
  return text.size();
}

std::string Grouped(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); i += kPaperGroup) {
    if (i > 0) out += ' ';
    out.append(value.substr(i, kPaperGroup));
  }
  return out;
}

// A file-form line `<indent>"<name>": "<base64url>"<comma>` of a grouped member.
struct LongMember {
  std::string_view indent, name, value, comma;
};

std::optional<LongMember> AsLongMember(std::string_view line) {
  const std::size_t indent = line.find_first_not_of(' ');
  if (indent == std::string_view::npos || line[indent] != '"') return std::nullopt;
  const std::size_t name_end = line.find('"', indent + 1);
  if (name_end == std::string_view::npos) return std::nullopt;
  const std::string_view name = line.substr(indent + 1, name_end - indent - 1);
  if (name != "salt" && name != "nonce" && name != "wrapped_key" && name != "ciphertext") {
    return std::nullopt;
  }
  std::string_view rest = line.substr(name_end + 1);
  if (!rest.starts_with(": \"")) return std::nullopt;
  rest.remove_prefix(3);
  const std::size_t close = rest.find('"');
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view value = rest.substr(0, close);
  const std::string_view comma = rest.substr(close + 1);
  if (!AllB64url(value) || (comma != "" && comma != ",")) return std::nullopt;
  return LongMember{line.substr(0, indent), name, value, comma};
}

// Lines split at \r\n, \n, \r, U+2028 and U+2029.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t width = 0;
    if (text[i] == '\r') {
      width = i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    } else if (text[i] == '\n') {
      width = 1;
    } else if (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9") {
      width = 3;
    }
    if (width == 0) {
      ++i;
      continue;
    }
    lines.push_back(text.substr(start, i - start));
    i += width;
    start = i;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// Curly double quotes made straight, leading "> " quote marks dropped, white space trimmed.
std::string NormalizeLine(std::string_view line) {
  std::string straight;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t start = i;
    const std::uint32_t c = NextCodePoint(line, i);
    const bool curly = (c >= 0x201C && c <= 0x201F) || c == 0x2033;
    if (curly) {
      straight += '"';
    } else {
      straight.append(line.substr(start, i - start));
    }
  }
  std::size_t cut = 0;
  for (std::size_t i = 0; i < straight.size();) {
    const std::uint32_t c = NextCodePoint(straight, i);
    if (c == '>') {
      cut = i;
    } else if (!IsWhiteSpace(c)) {
      break;
    }
  }
  return std::string(TrimWhiteSpace(std::string_view(straight).substr(cut)));
}

struct Numbered {
  int number = 0;
  std::string text;
  std::string code;
};

// "12  text  CODE", with OCR's usual look-alikes in the number and the code read back.
std::optional<Numbered> NumberedLine(std::string_view line) {
  const std::size_t cut = FirstWhiteSpace(line);
  if (cut == 0 || cut > 4) return std::nullopt;
  int number = 0;
  bool digit = false;
  for (const char c : line.substr(0, cut)) {
    int d = -1;
    if (c >= '0' && c <= '9') {
      d = c - '0';
      digit = true;
    } else if (c == 'O' || c == 'o') {
      d = 0;
    } else if (c == 'I' || c == 'l' || c == '|') {
      d = 1;
    }
    if (d < 0) return std::nullopt;
    number = number * 10 + d;
  }
  if (!digit) return std::nullopt;
  const std::string_view rest = TrimWhiteSpace(line.substr(cut));
  const std::size_t split = AfterLastWhiteSpace(rest);
  Numbered entry;
  entry.number = number;
  if (split == 0) {
    entry.text = std::string(rest);
    return entry;
  }
  entry.text = std::string(TrimWhiteSpace(rest.substr(0, split)));
  for (char c : rest.substr(split)) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    entry.code += c;
  }
  return entry;
}

bool Checked(const std::optional<Numbered>& entry) {
  return entry && entry->code.size() == kPaperCheckLength &&
         LineCheck(entry->number, entry->text) == entry->code;
}

// The case-insensitive words of `phrase`, with any ASCII white space between them, from `from`.
std::pair<std::size_t, std::size_t> FindWords(std::string_view text, std::string_view phrase) {
  for (std::size_t start = 0; start < text.size(); ++start) {
    std::size_t t = start;
    bool matched = true;
    for (const char p : phrase) {
      if (p == ' ') {
        while (t < text.size() && IsAsciiSpace(text[t])) ++t;
        continue;
      }
      if (t >= text.size() || AsciiLower(text[t]) != AsciiLower(p)) {
        matched = false;
        break;
      }
      ++t;
    }
    if (matched) return {start, t};
  }
  return {std::string_view::npos, std::string_view::npos};
}

struct Region {
  std::string_view text;
  bool marked = false;
};

// Between the exact markers, else between the marker words (the end one may be lost), else the
// whole text, where only numbered lines with good checks make a block.
Region BlockRegion(std::string_view text) {
  const std::size_t begin = text.find(kSheetBegin);
  const std::size_t end = text.find(kSheetEnd);
  if (begin != std::string_view::npos && end != std::string_view::npos && end > begin) {
    const std::size_t from = begin + kSheetBegin.size();
    return {end >= from ? text.substr(from, end - from) : std::string_view(), true};
  }
  const auto [loose, from] = FindWords(text, kPaperBegin);
  const std::size_t early = FindWords(text, kPaperEnd).first;
  // As with the exact markers, an end before the begin is no block.
  if (loose != std::string_view::npos && (early == std::string_view::npos || early > loose)) {
    const std::string_view after = text.substr(from);
    const std::size_t until = FindWords(after, kPaperEnd).first;
    std::string_view inner = until == std::string_view::npos ? after : after.substr(0, until);
    // The marker lines' own dashes, which a PDF's text may join to the block's first or last line.
    const std::size_t lead = inner.find_first_not_of("\t\n\v\f\r -");
    if (lead != std::string_view::npos &&
        inner.substr(0, lead).find('-') != std::string_view::npos) {
      inner.remove_prefix(lead);
    }
    const std::size_t tail = inner.find_last_not_of("\t\n\v\f\r -");
    if (tail != std::string_view::npos &&
        inner.substr(tail + 1).find('-') != std::string_view::npos) {
      inner = inner.substr(0, tail + 1);
    }
    return {inner, true};
  }
  return {text, false};
}

bool StartsJson(std::string_view line) {
  return !line.empty() && std::string_view("\"{}[],").find(line[0]) != std::string_view::npos;
}

// Joins block lines into JSON text: line breaks inside a text value dropped, white space inside a
// base64url value dropped and, unless every line is known to be the block's, lines that cannot be
// part of the record (page headers, footers, page numbers) left out.
std::string Mend(const std::vector<std::string>& lines, bool drop_foreign) {
  std::string out;
  std::string str;
  bool in_string = false;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (drop_foreign && in_string) {
      const std::string compact = WithoutWhiteSpace(line);
      if (!AllB64url(std::string_view(compact).substr(0, compact.find('"')))) continue;
    } else if (drop_foreign && !StartsJson(line)) {
      continue;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (!in_string) {
        if (c == '"') {
          in_string = true;
          str.clear();
        } else {
          out += c;
        }
      } else if (c == '\\' && i + 1 < line.size()) {
        str += c;
        str += line[++i];
      } else if (c == '"') {
        in_string = false;
        const std::string compact = WithoutWhiteSpace(str);
        out += '"';
        out += compact != str && AllB64url(compact) ? compact : str;
        out += '"';
      } else {
        str += c;
      }
    }
    if (!in_string) out += '\n';
  }
  if (in_string) out += '"' + str;
  return out;
}

bool IsWordChar(char c) { return IsB64url(c) && c != '-'; }

// The 64 hexadecimal characters after the words "envelope ID", white space skipped.
std::optional<std::string> PrintedEnvelopeId(std::string_view text) {
  auto [label, i] = FindWords(text, "envelope id");
  if (label == std::string_view::npos) return std::nullopt;
  while (i < text.size() && !IsWordChar(text[i])) ++i;
  std::string id;
  while (i < text.size() && id.size() < 64) {
    const std::size_t start = i;
    const std::uint32_t c = NextCodePoint(text, i);
    if (IsWhiteSpace(c)) continue;
    char hex = c == 'O' || c == 'o' ? '0' : c == 'l' || c == 'I' ? '1' : AsciiLower(text[start]);
    if (i - start != 1 || !((hex >= '0' && hex <= '9') || (hex >= 'a' && hex <= 'f'))) break;
    id += hex;
  }
  if (id.size() != 64) return std::nullopt;
  return id;
}

}  // namespace

std::string LineCheck(int number, std::string_view text) {
  const std::string hex = Sha256Hex(std::to_string(number) + ":" + WithoutWhiteSpace(text));
  std::string code;
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; code.size() < kPaperCheckLength;) {
    if (bits < 5) {
      acc = (acc << 8) | static_cast<std::uint32_t>(std::stoi(hex.substr(i, 2), nullptr, 16));
      i += 2;
      bits += 8;
    }
    bits -= 5;
    code += kPaperCheckAlphabet[(acc >> bits) & 31];
  }
  return code;
}

std::vector<PaperLine> PaperLines(const Json& record) {
  std::vector<std::string> texts;
  const std::string file = WellFormed(FileForm(record));
  for (const std::string_view line : SplitLines(file)) {
    const auto member = AsLongMember(line);
    if (!member) {
      texts.emplace_back(line);
      continue;
    }
    const std::string head =
        std::string(member->indent) + "\"" + std::string(member->name) + "\": \"";
    if (member->value.size() <= kPaperPiece) {
      texts.push_back(head + Grouped(member->value) + "\"" + std::string(member->comma));
      continue;
    }
    texts.push_back(head);
    for (std::size_t i = 0; i < member->value.size(); i += kPaperPiece) {
      std::string piece =
          std::string(member->indent) + "  " + Grouped(member->value.substr(i, kPaperPiece));
      if (i + kPaperPiece >= member->value.size()) piece += "\"" + std::string(member->comma);
      texts.push_back(std::move(piece));
    }
  }
  std::vector<PaperLine> lines;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    lines.push_back({number, texts[i], LineCheck(number, texts[i])});
  }
  return lines;
}

std::string PaperBlockText(const Json& record, std::string_view envelope_id) {
  const std::vector<PaperLine> lines = PaperLines(record);
  const std::size_t width = std::to_string(lines.size()).size();
  std::size_t text_width = 0;
  for (const PaperLine& line : lines) text_width = std::max(text_width, Utf16Length(line.text));
  std::string out = std::string(kPaperBegin) + "\n";
  for (const PaperLine& line : lines) {
    const std::string number = std::to_string(line.number);
    out.append(width - number.size(), ' ').append(number).append("  ").append(line.text);
    out.append(text_width - Utf16Length(line.text), ' ').append("  ").append(line.check) += '\n';
  }
  out.append(kPaperEnd).append("\nEnvelope ID:\n");
  for (std::size_t half = 0; half < 2; ++half) {
    out += " ";
    for (std::size_t g = half * 8; g < half * 8 + 8 && g * 4 < envelope_id.size(); ++g) {
      out.append(" ").append(envelope_id.substr(g * 4, 4));
    }
    out += '\n';
  }
  return out;
}

std::optional<Result<Json>> ReadPaper(std::string_view text) {
  const Region region = BlockRegion(text);
  std::vector<std::string> lines;
  std::vector<std::optional<Numbered>> numbered;
  int good = 0;
  for (const std::string_view raw : SplitLines(region.text)) {
    lines.push_back(NormalizeLine(raw));
    numbered.push_back(NumberedLine(lines.back()));
    if (Checked(numbered.back())) ++good;
  }
  const bool printed = good >= (region.marked ? 1 : 2);
  if (!region.marked && !printed) return std::nullopt;

  if (printed) {
    std::vector<std::string> texts;
    int expected = 1;
    for (const auto& entry : numbered) {
      // A page number or a date that looks numbered is no line of the block; a later line that
      // checks means one was lost.
      if (!entry || entry->text.empty() || entry->number < expected) continue;
      if (entry->number > expected) {
        if (Checked(entry)) return LineMissing(expected);
        continue;
      }
      if (!Checked(entry)) return LineMismatch(entry->number);
      texts.push_back(entry->text);
      ++expected;
    }
    lines = std::move(texts);
  }
  const std::string json(TrimWhiteSpace(Mend(lines, !printed)));
  if (NestsTooDeep(json)) return Error{TooDeepMessage(), ErrorKind::kMalformed};
  auto value = ReadJson(json);
  if (!value) return Error{std::string(kMalformedSheet), ErrorKind::kMalformed};
  const auto id = PrintedEnvelopeId(text);
  if (id && *id != Sha256Hex(WellFormed(CanonicalJson(value.value())))) {
    return Error{std::string(kIdMismatch), ErrorKind::kMalformed};
  }
  return value;
}

}  // namespace dovro::vault
