#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dovro {

// The argument object of one call as the page sent it. A member given twice keeps its last value
// in `value`, and its key path is listed in `duplicates` so that readers can refuse it. Only the
// paths a reader can ask about are kept (an argument, or a member of a record argument), so the
// list never grows faster than the body.
struct ArgsDoc {
  nlohmann::json value;
  std::set<std::vector<std::string>> duplicates;
};

struct ArgError {
  std::string message;
};

template <typename T>
using OrArgError = std::variant<T, ArgError>;

// Fails only on text that is not JSON at all; the description comes from the parser.
std::variant<ArgsDoc, std::string> parse_args(std::string_view body);

// Reads declared arguments of one command. Every error names the command, the argument and the
// member at fault, so the page's developer can tell which call site sent what.
class ArgReader {
 public:
  ArgReader(std::string_view command, const ArgsDoc& doc) : command_(command), doc_(doc) {}

  OrArgError<std::string> string_arg(const std::string& arg) const;
  // A record argument; read its members with string_member.
  OrArgError<const nlohmann::json*> object_arg(const std::string& arg) const;
  OrArgError<std::string> string_member(const std::string& arg, const nlohmann::json& record,
                                        const std::string& member) const;

 private:
  ArgError fail(const std::string& arg, const std::string& detail) const;
  bool duplicated(const std::vector<std::string>& path) const;
  OrArgError<const nlohmann::json*> top(const std::string& arg) const;

  std::string command_;
  const ArgsDoc& doc_;
};

}  // namespace dovro
