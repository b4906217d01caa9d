#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/window_shell.hpp"

namespace dojova::shell::gtk {

/// Modal over `parent`, answered asynchronously on the event loop.
void show_message_dialog(GtkWindow* parent, const MessageDialogRequest& request,
                         std::function<void(std::optional<std::size_t>)> done);
void show_file_dialog(GtkWindow* parent, const FileDialogRequest& request,
                      std::function<void(std::optional<std::vector<std::string>>)> done);
/// Reads the window's geometry, flags and the monitors it can see.
WindowState read_window_state(GtkWindow* window, const std::string& label);

}  // namespace dojova::shell::gtk
