#pragma once

#include <functional>
#include <string>

namespace dovro {

// How a print dialog ended: cancelled (printed false, no error), printed, or a printing that
// failed after the user accepted (its error).
struct PrintAnswer {
  bool printed = false;
  std::string error;
  friend bool operator==(const PrintAnswer&, const PrintAnswer&) = default;
};

// The toolkit's print dialog for the page the app shows, printing its print view once the user
// accepts. May be started from any thread; the facility presents the dialog on the main thread and
// calls `done` at most once, when the dialog was cancelled or the printing has ended. When it
// cannot present the dialog it destroys `done` uncalled, which the caller sees as a closed channel.
class PrintDialog {
 public:
  using Done = std::function<void(PrintAnswer)>;
  virtual ~PrintDialog() = default;
  virtual void Print(Done done) = 0;
};

}  // namespace dovro
