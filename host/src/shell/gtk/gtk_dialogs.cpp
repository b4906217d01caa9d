/*
 * Shows message and file dialogs without blocking, and takes snapshots of a window's state. Each
 * dialog keeps the caller's callback on the heap, tied to its "response" signal. The handler works
 * out the answer, moves the callback out, closes the dialog and only then calls it. The heap copy
 * is freed with the signal connection. Window snapshots are read at once, with GTK's logical units
 * turned into physical pixels.
 */
#include "shell/gtk/gtk_dialogs.hpp"

#include <memory>

#include "shell/gtk/gobject_ptr.hpp"

namespace dojova::shell::gtk {
namespace {

// An unknown or empty kind falls back to an information dialog.
GtkMessageType message_type(const std::string& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

}  // namespace

void show_message_dialog(GtkWindow* parent, const MessageDialogRequest& request,
                         std::function<void(std::optional<std::size_t>)> done) {
  // The message goes in through "%s", so a percent sign in it is shown as text instead of being
  // read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      message_type(request.kind), GTK_BUTTONS_NONE, "%s", request.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
  // A button's index doubles as its response id. GTK's own ids, such as the one for closing the
  // dialog, are negative and cannot collide with it.
  for (std::size_t i = 0; i < request.buttons.size(); ++i) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), request.buttons[i].c_str(), static_cast<gint>(i));
  }
  // The last button answers the Enter key: with three buttons that is response 2. Without the
  // test, size() - 1 would wrap around on an empty list.
  if (!request.buttons.empty()) {
    gtk_dialog_set_default_response(GTK_DIALOG(dialog),
                                    static_cast<gint>(request.buttons.size() - 1));
  }
  using Callback = std::function<void(std::optional<std::size_t>)>;
  auto* pending = new Callback(std::move(done));
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
        auto* cb = static_cast<Callback*>(data);
        // Response 1 gives the second button, while a negative response, such as closing the
        // dialog, gives nullopt.
        const std::optional<std::size_t> chosen =
            response >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(response))
                          : std::nullopt;
        // Moved out first, because destroying the dialog drops the signal connection that owns the
        // heap copy.
        auto callback = std::move(*cb);
        *cb = nullptr;
        // The dialog is gone before the callback runs, so the callback may open another one.
        gtk_widget_destroy(GTK_WIDGET(d));
        if (callback) callback(chosen);
      }),
      pending, +[](gpointer data, GClosure*) { delete static_cast<Callback*>(data); },
      GConnectFlags{});
  gtk_widget_show_all(dialog);
}

void show_file_dialog(GtkWindow* parent, const FileDialogRequest& request,
                      std::function<void(std::optional<std::vector<std::string>>)> done) {
  // Saving wins when both save and directory are set.
  const GtkFileChooserAction action =
      request.save ? GTK_FILE_CHOOSER_ACTION_SAVE
                   : (request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                        : GTK_FILE_CHOOSER_ACTION_OPEN);
  // The null title and button labels leave the wording to GTK. The chooser is not a widget owned
  // by its parent, so the reference taken here is kept until the response handler drops it.
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      request.title.empty() ? nullptr : request.title.c_str(), parent, action, nullptr, nullptr);
  auto* fc = GTK_FILE_CHOOSER(chooser);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  // GTK does not allow multiple selection in save mode, so that request is ignored there.
  gtk_file_chooser_set_select_multiple(fc, request.multiple && !request.save ? TRUE : FALSE);
  if (request.save) gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  if (!request.default_path.empty()) {
    // An existing directory is simply opened. Otherwise, when saving, "/home/a/report.pdf" opens
    // "/home/a" and suggests "report.pdf"; when opening, the file itself is preselected.
    if (g_file_test(request.default_path.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(fc, request.default_path.c_str());
    } else if (request.save) {
      GCharPtr dir(g_path_get_dirname(request.default_path.c_str()));
      GCharPtr base(g_path_get_basename(request.default_path.c_str()));
      // If the parent directory does not exist the folder is left alone, but the name is still
      // suggested.
      if (g_file_test(dir.get(), G_FILE_TEST_IS_DIR))
        gtk_file_chooser_set_current_folder(fc, dir.get());
      gtk_file_chooser_set_current_name(fc, base.get());
    } else {
      gtk_file_chooser_set_filename(fc, request.default_path.c_str());
    }
  }
  for (const auto& filter : request.filters) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filter.name.c_str());
    for (const auto& ext : filter.extensions) {
      // Extensions come without a dot: "pdf" becomes "*.pdf", while "*" is kept and matches every
      // file.
      gtk_file_filter_add_pattern(f, ext == "*" ? "*" : ("*." + ext).c_str());
    }
    gtk_file_chooser_add_filter(fc, f);  // the chooser takes the floating reference
  }

  using Callback = std::function<void(std::optional<std::vector<std::string>>)>;
  auto* pending = new Callback(std::move(done));
  g_signal_connect_data(
      chooser, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
        auto* cb = static_cast<Callback*>(data);
        std::optional<std::vector<std::string>> chosen;
        // Anything but an acceptance leaves nullopt, so a cancelled dialog differs from an empty
        // list.
        if (response == GTK_RESPONSE_ACCEPT) {
          chosen.emplace();
          // The list and its strings belong to the caller, so each string is freed after it is
          // copied and the list after the loop.
          GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
          for (GSList* it = files; it; it = it->next) {
            chosen->emplace_back(static_cast<char*>(it->data));
            g_free(it->data);
          }
          g_slist_free(files);
        }
        auto callback = std::move(*cb);
        *cb = nullptr;
        g_object_unref(d);  // the reference taken at creation
        if (callback) callback(std::move(chosen));
      }),
      pending, +[](gpointer data, GClosure*) { delete static_cast<Callback*>(data); },
      GConnectFlags{});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

WindowState read_window_state(GtkWindow* window, const std::string& label) {
  WindowState s;
  s.label = label;
  const char* title = gtk_window_get_title(window);
  s.title = title ? title : "";
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  // GTK reports logical units. At scale 2, an 800 by 600 window is recorded as 1600 by 1200.
  s.scale_factor = scale;
  int w = 0, h = 0, x = 0, y = 0;
  gtk_window_get_size(window, &w, &h);
  gtk_window_get_position(window, &x, &y);
  s.inner_size = {w * scale, h * scale};
  s.inner_position = {x * scale, y * scale};
  // Starting values for a window that is not realized yet. With a GdkWindow, the frame extents
  // below replace them and include the decorations.
  s.outer_size = s.inner_size;
  s.outer_position = s.inner_position;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    s.outer_size = {frame.width * scale, frame.height * scale};
    s.outer_position = {frame.x * scale, frame.y * scale};
    const GdkWindowState state = gdk_window_get_state(gdk);
    s.minimized = state & GDK_WINDOW_STATE_ICONIFIED;
    s.fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
    s.always_on_top = state & GDK_WINDOW_STATE_ABOVE;
  }
  s.maximized = gtk_window_is_maximized(window);
  s.focused = gtk_window_is_active(window);
  s.visible = gtk_widget_get_visible(GTK_WIDGET(window));
  s.resizable = gtk_window_get_resizable(window);
  s.decorated = gtk_window_get_decorated(window);
  s.closable = gtk_window_get_deletable(window);
  s.enabled = gtk_widget_get_sensitive(GTK_WIDGET(window));
  // Derived from resizable, not read from the window.
  s.maximizable = s.resizable;

  gboolean dark = FALSE;
  // This reads the application's dark preference, not the name of the theme in use.
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  s.theme = dark ? "dark" : "light";

  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  // Without a GdkWindow this stays null, matches no monitor below and leaves current_monitor
  // unset.
  GdkMonitor* current = gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    GdkRectangle geo{};
    gdk_monitor_get_geometry(m, &geo);
    // Each monitor is converted with its own scale, which may differ from the window's: a logical
    // width of 1920 at scale 2 becomes 3840.
    const int ms = gdk_monitor_get_scale_factor(m);
    const char* model = gdk_monitor_get_model(m);
    s.monitors.push_back(MonitorInfo{model ? model : "",
                                     {geo.x * ms, geo.y * ms},
                                     {geo.width * ms, geo.height * ms},
                                     double(ms)});
    if (m == current) s.current_monitor = s.monitors.size() - 1;
    if (m == primary) s.primary_monitor = s.monitors.size() - 1;
  }
  // A display may name no primary monitor, as on Wayland; the first one then stands in.
  if (!s.primary_monitor && !s.monitors.empty()) s.primary_monitor = 0;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  // Without a seat or a pointer, cursor_position keeps its default.
  if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr) {
    int px = 0, py = 0;
    gdk_device_get_position(pointer, nullptr, &px, &py);
    s.cursor_position = {px * scale, py * scale};
  }
  return s;
}

}  // namespace dojova::shell::gtk
