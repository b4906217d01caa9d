/*
 * Shows a web page in one GTK window and links it to the program: a custom URI scheme serves its
 * files, and messages and scripts pass between the two sides. The scheme and startup scripts must
 * be registered before create_window, which hands them to WebKit and starts loading. After that,
 * run blocks in the main loop until the window is destroyed. The window and view pointers are null
 * before creation and after destruction, and calls that need them test for that.
 */
#include <gtk/gtk.h>
#include <spdlog/spdlog.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/gtk_dialogs.hpp"
#include "shell/gtk/rendering.hpp"
#include "shell/window_shell.hpp"

namespace dojova::shell {
namespace {

using gtk::GCharPtr;
using gtk::GObjectPtr;

// The page posts to the WebKit message handler of this name. The signal detail and the
// registration in create_window must both use it.
constexpr const char* kMessageChannel = "dojova";

// Without a GPU, the toolkit's default draws through OpenGL emulated on the CPU, which made the
// first screen take twice as long as plain software drawing on such machines.
gtk::Rendering rendering_for_this_machine() {
  // Stays empty when the variable is unset, empty or not understood, so the choice then rests on
  // the probe for a GPU render node.
  std::optional<gtk::Rendering> wanted;
  if (const char* text = std::getenv("DOJOVA_RENDERING"); text && *text) {
    wanted = gtk::parse_rendering(text);
    if (!wanted) spdlog::warn("DOJOVA_RENDERING: neither \"gpu\" nor \"software\"; ignored");
  }
  const auto rendering = gtk::choose_rendering(wanted, gtk::gpu_render_node_available("/dev/dri"));
  if (rendering == gtk::Rendering::Software) {
    spdlog::info("rendering: in software ({})", wanted ? "DOJOVA_RENDERING" : "no GPU render node");
  }
  return rendering;
}

class GtkShell final : public WindowShell {
 public:
  explicit GtkShell(std::string scheme) : scheme_(std::move(scheme)) {}

  ~GtkShell() override {
    // If the user already closed the window, on_destroy has cleared the pointer and nothing is
    // destroyed twice. Otherwise this runs on_destroy while the members still exist.
    if (window_) gtk_widget_destroy(window_);
  }

  // Replaces the constructor's scheme and so changes origin() too. Call it before create_window,
  // which registers the name with WebKit.
  void register_scheme(std::string scheme, SchemeHandler handler) override {
    scheme_ = std::move(scheme);
    scheme_handler_ = std::move(handler);
  }

  void add_startup_script(std::string source) override {
    // Read once, in create_window; a script added later is not injected.
    startup_scripts_.push_back(std::move(source));
  }

  void on_page_message(PageMessageHandler handler) override {
    // Handlers can be added after the window exists, since the list is read for each message.
    // Don't add one from inside a handler: the loop in on_script_message is walking this vector.
    message_handlers_.push_back(std::move(handler));
  }

  std::string origin() const override { return scheme_ + "://localhost"; }

  Result<void> create_window(const WindowConfig& config, const ProfileLocation& profile) override {
    // Unlike gtk_init, this returns false when there is no display instead of ending the process.
    if (!gtk_init_check(nullptr, nullptr)) {
      return Error{"cannot open the display (is DISPLAY or WAYLAND_DISPLAY set?)"};
    }
    label_ = config.label;

    // A profile of our own per user and application keeps local storage across restarts.
    GObjectPtr<WebKitWebsiteDataManager> data_manager(webkit_website_data_manager_new(
        "base-data-directory", profile.data_dir.c_str(), "base-cache-directory",
        profile.cache_dir.c_str(), nullptr));
    // The context takes its own reference to the data manager, so the local one can go at the end
    // of this method.
    context_ = GObjectPtr<WebKitWebContext>(
        webkit_web_context_new_with_website_data_manager(data_manager.get()));

    // A custom scheme gets neither privilege by default. Marking it secure enables browser
    // features kept for secure origins, and marking it CORS-enabled lets requests to it take part
    // in cross-origin checks. Both must be in place before the page loads.
    auto* security = webkit_web_context_get_security_manager(context_.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme_.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme_.c_str());
    // WebKit keeps a plain pointer to this shell, so the shell must stay alive while pages can
    // make requests.
    webkit_web_context_register_uri_scheme(context_.get(), scheme_.c_str(), &GtkShell::serve, this,
                                           nullptr);

    content_ = GObjectPtr<WebKitUserContentManager>(webkit_user_content_manager_new());
    for (const auto& source : startup_scripts_) {
      // The script runs before the page's own scripts and only in the top frame, so embedded
      // frames do not get it. The manager keeps its own reference, hence the unref below.
      auto* script =
          webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(content_.get(), script);
      webkit_user_script_unref(script);
    }
    const std::string signal = std::string("script-message-received::") + kMessageChannel;
    // Connected before the channel is registered, so that no early message is missed.
    g_signal_connect(content_.get(), signal.c_str(), G_CALLBACK(&GtkShell::on_script_message),
                     this);
    webkit_user_content_manager_register_script_message_handler(content_.get(), kMessageChannel);

    // The context and the content manager can only be set while the view is being constructed.
    auto* view_widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                                "user-content-manager", content_.get(), nullptr));
    view_ = WEBKIT_WEB_VIEW(view_widget);
    g_signal_connect(view_widget, "decide-policy", G_CALLBACK(&GtkShell::on_decide_policy), this);
    auto* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_javascript(settings, config.scripting ? TRUE : FALSE);
    // With a GPU, WebKit's default policy is left as it is.
    if (rendering_for_this_machine() == gtk::Rendering::Software) {
      webkit_settings_set_hardware_acceleration_policy(settings,
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
    // An icon is square with four bytes per pixel: 64 pixels a side need 16384 bytes, in rows of
    // 256. On any other length the icon is left out, so the pixbuf cannot read past the data.
    if (config.icon_size > 0 &&
        config.icon_rgba.size() ==
            static_cast<std::size_t>(config.icon_size * config.icon_size * 4)) {
      // The pixels are static data of the executable: the pixbuf borrows them.
      GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(
          config.icon_rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, config.icon_size, config.icon_size,
          config.icon_size * 4, nullptr, nullptr));
      gtk_window_set_icon(GTK_WINDOW(window_), icon.get());
    }
    gtk_window_set_default_size(GTK_WINDOW(window_), config.inner_size.width,
                                config.inner_size.height);
    GdkGeometry hints{};
    hints.min_width = config.min_inner_size.width;
    hints.min_height = config.min_inner_size.height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(GTK_WINDOW(window_), config.resizable ? TRUE : FALSE);
    gtk_window_set_decorated(GTK_WINDOW(window_), config.decorated ? TRUE : FALSE);
    // The window takes over the view's floating reference, so view_ is a borrowed pointer that
    // dies with the window.
    gtk_container_add(GTK_CONTAINER(window_), view_widget);
    g_signal_connect(window_, "destroy", G_CALLBACK(&GtkShell::on_destroy), this);

    // The index page is loaded as the bare root, origin() + "/"; a page "help.html" becomes
    // origin() + "/help.html".
    const std::string start =
        origin() + "/" + (config.start_page == "index.html" ? std::string() : config.start_page);
    webkit_web_view_load_uri(view_, start.c_str());
    gtk_widget_show_all(window_);
    // Sends keystrokes to the page without a click first.
    gtk_widget_grab_focus(view_widget);
    return {};
  }

  void evaluate_script(std::string_view window_label, std::string script) override {
    if (window_label != label_) return;
    // The job carries a plain pointer to the shell, which must outlive jobs still waiting in the
    // loop.
    struct Job {
      GtkShell* self;
      std::string script;
    };
    // Called from worker threads too: the web view may only be touched on the main loop.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          // Takes ownership first, so the job is freed even when there is no view left to run it.
          std::unique_ptr<Job> job(static_cast<Job*>(data));
          // The window may have closed between queuing the job and running it.
          if (job->self->view_) {
            webkit_web_view_evaluate_javascript(job->self->view_, job->script.c_str(),
                                                static_cast<gssize>(job->script.size()), nullptr,
                                                nullptr, nullptr, nullptr, nullptr);
          }
          // Runs the job once; keeping the source would call it again with freed data.
          return G_SOURCE_REMOVE;
        },
        new Job{this, std::move(script)}, nullptr);
  }

  void dispatch(std::function<void()> task) override {
    // Tasks run on the main loop, never inside this call. The default priority puts them ahead of
    // GTK's redraws and ordinary idle work, so long tasks delay drawing.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(data));
          try {
            (*job)();
          } catch (...) {
            // Never let an exception cross the toolkit's C frames.
          }
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)), nullptr);
  }

  void show_message_dialog(MessageDialogRequest request,
                           std::function<void(std::optional<std::size_t>)> done) override {
    // Without a matching window, done runs before this call returns; otherwise it runs later, from
    // the main loop.
    if (!window_ || request.window_label != label_) return done(std::nullopt);
    gtk::show_message_dialog(GTK_WINDOW(window_), request, std::move(done));
  }

  void show_file_dialog(
      FileDialogRequest request,
      std::function<void(std::optional<std::vector<std::string>>)> done) override {
    if (!window_ || request.window_label != label_) return done(std::nullopt);
    gtk::show_file_dialog(GTK_WINDOW(window_), request, std::move(done));
  }

  std::optional<WindowState> window_state(std::string_view label) override {
    if (!window_ || label != label_) return std::nullopt;
    return gtk::read_window_state(GTK_WINDOW(window_), label_);
  }

  void shut_down() override {
    if (window_) gtk_widget_destroy(window_);  // its destroy handler leaves the event loop
  }

  Result<int> run() override {
    if (!window_) return Error{"no window was created"};
    // Blocks until on_destroy calls gtk_main_quit, whether the user or shut_down closed the
    // window.
    gtk_main();
    return 0;
  }

 private:
  static void serve(WebKitURISchemeRequest* request, gpointer user_data) {
    auto* self = static_cast<GtkShell*>(user_data);
    SchemeResponse response;
    try {
      const char* path = webkit_uri_scheme_request_get_path(request);
      // Without a handler the page gets an empty 404. The handler runs on the main loop, so a slow
      // one holds up the window.
      response = self->scheme_handler_ ? self->scheme_handler_(path ? path : "/")
                                       : SchemeResponse{{}, "text/plain", 404};
    } catch (const std::exception& e) {
      // Never let an exception cross the toolkit's C frames.
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, e.what());
      // The request has to be finished on this path too, or the page would keep waiting for it.
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    // The body moves to the heap because WebKit reads it after this function returns. The GBytes
    // borrows the vector's memory without copying and deletes the vector with its last reference.
    auto* body = new std::vector<std::uint8_t>(std::move(response.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(),
        [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, body);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    GObjectPtr<WebKitURISchemeResponse> reply(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
    // The stream holds its own reference, so the body lives as long as the stream does.
    g_bytes_unref(bytes);
    webkit_uri_scheme_response_set_content_type(reply.get(), response.content_type.c_str());
    webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status),
                                          nullptr);
    webkit_uri_scheme_request_finish_with_response(request, reply.get());
  }

  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer user_data) {
    auto* self = static_cast<GtkShell*>(user_data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;  // the bridge only ever posts JSON text
    GCharPtr text(jsc_value_to_string(value));
    // This is the address of the view's page, or an empty string once the view is gone.
    const char* uri = self->view_ ? webkit_web_view_get_uri(self->view_) : nullptr;
    PageMessage message{self->label_, uri ? uri : "", true, text.get() ? text.get() : ""};
    for (const auto& handler : self->message_handlers_) {
      try {
        handler(message);
      } catch (...) {
        // A failing handler must not take the event loop down with it.
      }
    }
  }

  // The window only ever shows the bundle. Whatever the main frame would load from elsewhere
  // (a link, a script assigning location, a redirect) is refused when its response arrives;
  // new windows and mail or phone links go to the user's own programs. Frames inside a page
  // (an embedded video player) load what they like: the bridge never answers them.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer user_data) {
    auto* self = static_cast<GtkShell*>(user_data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      // Returning FALSE leaves the decision to WebKit's default, which lets frames and
      // subresources load.
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
      const char* uri =
          webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
      if (self->is_bundle_uri(uri ? uri : "")) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    // The cast holds because the two remaining decision types, navigation and new window, both
    // carry a navigation action.
    auto* navigation = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri_text =
        webkit_uri_request_get_uri(webkit_navigation_action_get_request(navigation));
    const std::string uri = uri_text ? uri_text : "";
    const bool mail_or_phone = uri.starts_with("mailto:") || uri.starts_with("tel:");
    // Ordinary navigations leave here and are judged when their response arrives. Only new windows
    // and mail or phone links go further, and those never load in this view.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !mail_or_phone) return FALSE;
    webkit_policy_decision_ignore(decision);
    const bool external =
        mail_or_phone || uri.starts_with("https://") || uri.starts_with("http://");
    // A user gesture is required, so a script cannot start outside programs by itself. Other
    // schemes, such as "file:", are dropped.
    if (external && webkit_navigation_action_is_user_gesture(navigation)) {
      gtk_show_uri_on_window(self->window_ ? GTK_WINDOW(self->window_) : nullptr, uri.c_str(),
                             GDK_CURRENT_TIME, nullptr);
    }
    return TRUE;
  }

  bool is_bundle_uri(std::string_view uri) const {
    const std::string own = origin();
    if (!uri.starts_with(own)) return false;
    // The prefix alone would also accept a longer host name such as "localhostile". The origin
    // must therefore be the whole text or be followed by a slash, a query or a fragment.
    return uri.size() == own.size() || uri[own.size()] == '/' || uri[own.size()] == '?' ||
           uri[own.size()] == '#';
  }

  static void on_destroy(GtkWidget*, gpointer user_data) {
    auto* self = static_cast<GtkShell*>(user_data);
    // GTK is already destroying both widgets. Clearing the pointers makes waiting jobs and later
    // calls find null instead of a dead widget.
    self->window_ = nullptr;
    self->view_ = nullptr;
    gtk_main_quit();
  }

  std::string scheme_;
  SchemeHandler scheme_handler_;
  std::vector<std::string> startup_scripts_;
  std::vector<PageMessageHandler> message_handlers_;
  std::string label_;
  // The shell owns a reference to each of these two objects. The destructor's body destroys the
  // window before they are released.
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> content_;
  // Borrowed: GTK owns the top-level window and the window owns the view, so neither is
  // unreferenced here.
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace

std::unique_ptr<WindowShell> make_platform_shell(std::string scheme) {
  return std::make_unique<GtkShell>(std::move(scheme));
}

}  // namespace dojova::shell
