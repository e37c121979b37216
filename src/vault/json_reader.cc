// The strict JSON reader. Iterative, so that a hostile input nests only as deep as the limit
// allows and never as deep as the stack.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "vault/json.h"
#include "vault/messages.h"
#include "vault/unicode.h"

namespace dovro::vault {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Result<Json> Read() {
    std::vector<Frame> stack;
    while (true) {
      SkipSpace();
      if (AtEnd()) return EndError();
      Json value;
      const char c = text_[pos_];
      if (c == '{' || c == '[') {
        if (stack.size() >= kMaxJsonDepth) {
          return Error{"Invalid JSON: nested deeper than " + std::to_string(kMaxJsonDepth) +
                           " levels",
                       ErrorKind::kMalformed};
        }
        ++pos_;
        SkipSpace();
        const char close = c == '{' ? '}' : ']';
        if (!AtEnd() && text_[pos_] == close) {
          ++pos_;
          value = c == '{' ? Json::object() : Json::array();
        } else {
          Frame frame{c == '{' ? Json::object() : Json::array(), {}, c == '{'};
          if (frame.is_object && !ReadKey(frame.key)) return error_;
          stack.push_back(std::move(frame));
          continue;
        }
      } else if (!ReadScalar(value)) {
        return error_;
      }
      // Attach the finished value, closing every container that ends here.
      while (true) {
        if (stack.empty()) {
          SkipSpace();
          if (!AtEnd()) return UnexpectedError();
          return value;
        }
        Frame& top = stack.back();
        if (top.is_object) {
          top.Set(std::move(value));
        } else {
          top.value.push_back(std::move(value));
        }
        SkipSpace();
        if (AtEnd()) return EndError();
        const char next = text_[pos_];
        if (next == ',') {
          ++pos_;
          if (top.is_object && !ReadKey(top.key)) return error_;
          break;
        }
        if (next != (top.is_object ? '}' : ']')) return UnexpectedError();
        ++pos_;
        value = std::move(top.value);
        stack.pop_back();
      }
    }
  }

 private:
  struct Frame {
    Json value;
    std::string key;  // of the member being read, in an object
    bool is_object;
    // Where each member of an object stands. The object keeps its members in order and would
    // search them all for every key, which makes an object of many members cost their square.
    std::unordered_map<std::string, std::size_t> places{};

    // A repeated key keeps its first place and takes the last value.
    void Set(Json member) {
      auto& members = value.get_ref<Json::object_t&>();
      const auto [place, is_new] = places.try_emplace(key, members.size());
      if (is_new) {
        members.emplace_back(key, std::move(member));
      } else {
        std::next(members.begin(), static_cast<std::ptrdiff_t>(place->second))->second =
            std::move(member);
      }
    }
  };

  bool AtEnd() const { return pos_ >= text_.size(); }

  void SkipSpace() {
    while (!AtEnd()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  Error EndError() { return Error{"Invalid JSON: unexpected end of input", ErrorKind::kMalformed}; }
  Error UnexpectedError() {
    return Error{"Invalid JSON: unexpected character at position " + std::to_string(pos_),
                 ErrorKind::kMalformed};
  }
  bool Fail(Error error) {
    error_ = std::move(error);
    return false;
  }
  bool FailHere() { return Fail(AtEnd() ? EndError() : UnexpectedError()); }

  bool ReadKey(std::string& key) {
    SkipSpace();
    if (AtEnd() || text_[pos_] != '"') return FailHere();
    key.clear();
    if (!ReadString(key)) return false;
    SkipSpace();
    if (AtEnd() || text_[pos_] != ':') return FailHere();
    ++pos_;
    return true;
  }

  bool ReadScalar(Json& value) {
    const char c = text_[pos_];
    if (c == '"') {
      std::string s;
      if (!ReadString(s)) return false;
      value = std::move(s);
      return true;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return ReadNumber(value);
    for (const auto& [word, literal] :
         {std::pair<std::string_view, Json>{"true", true}, {"false", false}, {"null", nullptr}}) {
      if (text_.substr(pos_, word.size()) == word) {
        pos_ += word.size();
        value = literal;
        return true;
      }
    }
    return FailHere();
  }

  bool Digits() {
    const std::size_t start = pos_;
    while (!AtEnd() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  bool ReadNumber(Json& value) {
    const std::size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    if (!AtEnd() && text_[pos_] == '0') {
      ++pos_;
    } else if (!Digits()) {
      return FailHere();
    }
    if (!AtEnd() && text_[pos_] == '.') {
      ++pos_;
      if (!Digits()) return FailHere();
    }
    if (!AtEnd() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (!AtEnd() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!Digits()) return FailHere();
    }
    // strtod rounds correctly, overflows to infinity and underflows to zero, as the app's reader
    // does; the C locale is never changed in this code.
    const std::string number(text_.substr(start, pos_ - start));
    value = std::strtod(number.c_str(), nullptr);
    return true;
  }

  bool Hex4(std::uint32_t& unit) {
    if (pos_ + 4 > text_.size()) return Fail(EndError());
    unit = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = text_[pos_];
      unit <<= 4;
      if (h >= '0' && h <= '9') {
        unit |= static_cast<std::uint32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        unit |= static_cast<std::uint32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        unit |= static_cast<std::uint32_t>(h - 'A' + 10);
      } else {
        return FailHere();
      }
      ++pos_;
    }
    return true;
  }

  bool ReadString(std::string& out) {
    ++pos_;  // the opening quote
    while (true) {
      if (AtEnd()) return Fail(EndError());
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return FailHere();
      if (c != '\\') {
        out += static_cast<char>(c);
        ++pos_;
        continue;
      }
      ++pos_;
      if (AtEnd()) return Fail(EndError());
      const char e = text_[pos_];
      const std::string_view simple = "\"\\/bfnrt";
      const std::string_view meaning = "\"\\/\b\f\n\r\t";
      if (const auto k = simple.find(e); k != std::string_view::npos) {
        out += meaning[k];
        ++pos_;
        continue;
      }
      if (e != 'u') return FailHere();
      ++pos_;
      std::uint32_t unit;
      if (!Hex4(unit)) return false;
      // A high surrogate directly followed by an escaped low one is one character; any other
      // surrogate stays a lone code unit.
      if (unit >= 0xD800 && unit <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
        const std::size_t save = pos_;
        pos_ += 2;
        std::uint32_t low;
        if (!Hex4(low)) return false;
        if (low >= 0xDC00 && low <= 0xDFFF) {
          unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        } else {
          pos_ = save;
        }
      }
      AppendCodePoint(out, unit);
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  Error error_;
};

}  // namespace

Result<Json> ReadJson(std::string_view text) { return Reader(text).Read(); }

std::string TooDeepMessage() {
  return Filled(messages::kNestedTooDeep, {std::to_string(kMaxNestingDepth)});
}

bool NestsTooDeep(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // whatever is escaped, it neither ends the string nor nests
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxNestingDepth) return true;
    } else if (c == '}' || c == ']') {
      // A close without an open: the reader refuses the text right there, before any deeper part.
      if (depth == 0) return false;
      --depth;
    }
  }
  return false;
}

const Json* Member(const Json* value, std::string_view name) {
  if (value == nullptr || !value->is_object()) return nullptr;
  const auto it = value->find(name);
  return it == value->end() ? nullptr : &*it;
}

}  // namespace dovro::vault
