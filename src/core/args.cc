#include "core/args.h"

#include <set>

namespace dovro {
namespace {

using json = nlohmann::json;

// Records the key path of every member that appears twice in the same object, for the argument
// object and the records directly inside it: readers never look deeper, and building a path for
// a repeat further down would cost memory in proportion to its depth, for every repeat.
class DuplicateFinder : public nlohmann::json_sax<json> {
 public:
  static constexpr std::size_t kReadDepth = 2;  // an argument, then a member of its record
  std::set<std::vector<std::string>> duplicates;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    frames_.push_back(Frame{true, {}, {}});
    return true;
  }
  bool key(string_t& k) override {
    Frame& f = frames_.back();
    if (!f.keys.insert(k).second && ReadableDepth()) {
      std::vector<std::string> path;
      for (std::size_t i = 0; i + 1 < frames_.size(); ++i) path.push_back(frames_[i].key);
      path.push_back(k);
      duplicates.insert(std::move(path));
    }
    f.key = k;
    return true;
  }
  bool end_object() override {
    frames_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    frames_.push_back(Frame{false, {}, {}});
    return true;
  }
  bool end_array() override {
    frames_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error = e.what();
    return false;
  }

  std::string error;

 private:
  struct Frame {
    bool object;
    std::set<std::string> keys;
    std::string key;
  };

  // True when every frame down to the current one is an object, no deeper than a reader looks.
  bool ReadableDepth() const {
    if (frames_.size() > kReadDepth) return false;
    for (const Frame& f : frames_) {
      if (!f.object) return false;
    }
    return true;
  }

  std::vector<Frame> frames_;
};

}  // namespace

Result<ArgsDoc> ParseArgs(std::string_view body) {
  DuplicateFinder finder;
  if (!json::sax_parse(body, &finder)) return Error{finder.error};
  ArgsDoc doc;
  doc.value = json::parse(body);
  doc.duplicates = std::move(finder.duplicates);
  return doc;
}

Error ArgReader::Fail(const std::string& arg, const std::string& detail) const {
  return Error{"invalid args `" + arg + "` for command `" + command_ + "`: " + detail};
}

bool ArgReader::Duplicated(const std::vector<std::string>& path) const {
  return doc_.duplicates.contains(path);
}

Result<const json*> ArgReader::Top(const std::string& arg) const {
  // A body that is not an object carries no arguments at all.
  if (!doc_.value.is_object() || !doc_.value.contains(arg)) {
    return Fail(arg, "missing required key `" + arg + "`");
  }
  if (Duplicated({arg})) return Fail(arg, "duplicate key `" + arg + "`");
  return &doc_.value.at(arg);
}

Result<std::string> ArgReader::StringArg(const std::string& arg) const {
  auto v = Top(arg);
  if (!v) return v.error();
  const json& j = *v.value();
  if (!j.is_string()) {
    return Fail(arg, std::string("invalid type: ") + j.type_name() +
                         ", expected a string for key `" + arg + "`");
  }
  return j.get<std::string>();
}

Result<bool> ArgReader::BoolArg(const std::string& arg) const {
  auto v = Top(arg);
  if (!v) return v.error();
  const json& j = *v.value();
  if (!j.is_boolean()) {
    return Fail(arg, std::string("invalid type: ") + j.type_name() +
                         ", expected a boolean for key `" + arg + "`");
  }
  return j.get<bool>();
}

Result<const json*> ArgReader::ObjectArg(const std::string& arg) const {
  auto v = Top(arg);
  if (!v) return v.error();
  const json& j = *v.value();
  if (!j.is_object()) {
    return Fail(arg, std::string("invalid type: ") + j.type_name() +
                         ", expected an object for key `" + arg + "`");
  }
  return &j;
}

Result<std::string> ArgReader::StringMember(const std::string& arg, const json& record,
                                            const std::string& member) const {
  if (!record.contains(member)) return Fail(arg, "missing field `" + member + "`");
  if (Duplicated({arg, member})) return Fail(arg, "duplicate field `" + member + "`");
  const json& j = record.at(member);
  if (!j.is_string()) {
    return Fail(arg, std::string("invalid type: ") + j.type_name() +
                         ", expected a string for field `" + member + "`");
  }
  return j.get<std::string>();
}

}  // namespace dovro
