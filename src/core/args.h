#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace dovro {

// The argument object of one call as the page sent it. A member given twice keeps its last value
// in `value`, and its key path is listed in `duplicates` so that readers can refuse it. Only the
// paths a reader can ask about are kept (an argument, or a member of a record argument), so the
// list never grows faster than the body.
// (The exception check sees a throw inside nlohmann::json's noexcept move, which never runs.)
struct ArgsDoc {  // NOLINT(bugprone-exception-escape)
  nlohmann::json value;
  std::set<std::vector<std::string>> duplicates;
};

// Fails only on text that is not JSON at all; the description comes from the parser.
Result<ArgsDoc> ParseArgs(std::string_view body);

// Reads declared arguments of one command. Every error names the command, the argument and the
// member at fault, so the page's developer can tell which call site sent what.
class ArgReader {
 public:
  ArgReader(std::string_view command, const ArgsDoc& doc) : command_(command), doc_(doc) {}

  Result<std::string> StringArg(const std::string& arg) const;
  Result<bool> BoolArg(const std::string& arg) const;
  // A record argument; read its members with string_member.
  Result<const nlohmann::json*> ObjectArg(const std::string& arg) const;
  Result<std::string> StringMember(const std::string& arg, const nlohmann::json& record,
                                   const std::string& member) const;

 private:
  Error Fail(const std::string& arg, const std::string& detail) const;
  bool Duplicated(const std::vector<std::string>& path) const;
  Result<const nlohmann::json*> Top(const std::string& arg) const;

  std::string command_;
  const ArgsDoc& doc_;
};

}  // namespace dovro
