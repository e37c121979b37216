#include "gtk/print_dialog.h"

#include <memory>
#include <string>
#include <utility>

#include "gtk/lent_data.h"

namespace dovro::gtk {
namespace {

// One print operation from its dialog to its end; lent to the operation's signals, it goes
// with the operation.
struct Pending {
  PrintDialog::Done done;
  WebKitPrintOperation* operation = nullptr;  // the reference held until the answer is given
  std::string error;
};

// Answers once and gives the operation's reference back; `pending` may be gone afterwards.
void Finish(Pending* pending, PrintAnswer answer) {
  WebKitPrintOperation* operation = std::exchange(pending->operation, nullptr);
  if (pending->done) std::exchange(pending->done, nullptr)(std::move(answer));
  if (operation) g_object_unref(operation);
}

void OnFailed(WebKitPrintOperation*, GError* error, gpointer data) {
  static_cast<Pending*>(data)->error = error && error->message ? error->message : "unknown error";
}

// Comes after a failure too, which the failed signal has recorded.
void OnFinished(WebKitPrintOperation*, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  const bool failed = !pending->error.empty();
  Finish(pending, PrintAnswer{!failed, pending->error});
}

}  // namespace

void NativePrintDialog::Print(Done done) {
  // Should the main loop be gone, the task and with it `done` are dropped uncalled.
  ui_.Dispatch([this, done = std::move(done)]() mutable {
    WebKitWebView* view = view_ ? view_() : nullptr;
    if (view == nullptr) return;
    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    auto* pending = static_cast<Pending*>(
        Lend(std::make_unique<Pending>(Pending{std::move(done), operation, {}})));
    g_signal_connect(operation, "failed", G_CALLBACK(OnFailed), pending);
    g_signal_connect_data(operation, "finished", G_CALLBACK(OnFinished), pending,
                          &DestroyLentClosureData<Pending>, GConnectFlags(0));
    // Runs the dialog in a loop of its own and returns when it closes; a print goes on from
    // there and ends in the finished signal.
    const WebKitPrintOperationResponse response =
        webkit_print_operation_run_dialog(operation, parent_ ? parent_() : nullptr);
    if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) Finish(pending, PrintAnswer{});
  });
}

}  // namespace dovro::gtk
