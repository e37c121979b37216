#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "core/file_dialogs.h"
#include "core/ui_dispatcher.h"

namespace dovro::gtk {

// GTK's native file chooser. Started from any thread; presents on the main thread and answers
// from there through the response signal.
class NativeFileDialogs final : public FileDialogs {
 public:
  // `parent` runs on the main thread and may return null (a free-standing dialog).
  NativeFileDialogs(UiDispatcher& ui, std::function<GtkWindow*()> parent)
      : ui_(ui), parent_(std::move(parent)) {}

  void PickFile(DialogOptions options, Done done) override;
  void SaveFile(DialogOptions options, Done done) override;

 private:
  void Present(GtkFileChooserAction action, DialogOptions options, Done done);

  UiDispatcher& ui_;
  std::function<GtkWindow*()> parent_;
};

}  // namespace dovro::gtk
