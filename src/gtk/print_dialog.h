#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "core/print_dialog.h"
#include "core/ui_dispatcher.h"

namespace dovro::gtk {

// GTK's print dialog for a web view, printing the page's print view. Started from any thread;
// presents on the main thread and answers from there once the dialog was cancelled or the
// printing has ended.
class NativePrintDialog final : public PrintDialog {
 public:
  // `view` runs on the main thread and may return null (no window to print: nothing is shown);
  // `parent` the same, for the dialog's parent window.
  NativePrintDialog(UiDispatcher& ui, std::function<WebKitWebView*()> view,
                    std::function<GtkWindow*()> parent)
      : ui_(ui), view_(std::move(view)), parent_(std::move(parent)) {}

  void Print(Done done) override;

 private:
  UiDispatcher& ui_;
  std::function<WebKitWebView*()> view_;
  std::function<GtkWindow*()> parent_;
};

}  // namespace dovro::gtk
