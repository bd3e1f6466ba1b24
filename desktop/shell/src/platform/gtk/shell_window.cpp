/*
 * Creates and drives one window that hosts a web view. create checks the dependencies, builds the
 * widgets, starts loading the start URL and then shows the window. The navigation policy,
 * load-commit and crash handlers share two fields: shell_load_uri_ marks a load the shell started
 * itself and is cleared on commit, and committed_uri_ names the document that last committed,
 * which the bridge endpoint reads on each call. The delete and destroy handlers pass close
 * requests to listening pages and report the window's end to the owner. The destructor disconnects
 * the handlers bound to this object or its endpoint before destroying the GTK window.
 */
#include "platform/gtk/shell_window.h"

#include "bridge/page_classification.h"
#include "platform/gtk/bridge_page_script.h"
#include "platform/gtk/default_menu.h"

namespace corvane::gtk {
namespace {

std::string scheme_of(std::string_view uri) {
    auto colon = uri.find(':');
    if (colon == std::string_view::npos)
        return {};
    std::string scheme(uri.substr(0, colon));
    for (char& c : scheme)
        c = static_cast<char>(g_ascii_tolower(c));
    return scheme;
}

}  // namespace

std::string start_url_for(const std::string& page) {
    if (page == "index.html")
        return "shell://localhost";
    return "shell://localhost/" + (page.starts_with("/") ? page.substr(1) : page);
}

// The origin is the same fixed local origin whatever page the settings name.
ShellWindow::ShellWindow(const WindowSettings& settings, ShellWindowDeps deps)
    : label_(settings.window.label),
      start_url_(start_url_for(settings.window.url)),
      origin_("shell://localhost"),
      deps_(std::move(deps)) {}

Result<std::unique_ptr<ShellWindow>> ShellWindow::create(const WindowSettings& settings,
                                                         ShellWindowDeps deps) {
    // Nothing is built when any of these four pointers is null.
    if (!deps.app || !deps.context || !deps.dispatcher || !deps.events)
        return Err(std::string("the host is not ready to create windows"));
    std::unique_ptr<ShellWindow> window(new ShellWindow(settings, std::move(deps)));
    // The widgets must exist first, because load_from_shell and show use web_view_ and window_.
    window->build_widgets(settings);
    // Starting the load first lets the web process launch while the window is realised.
    window->load_from_shell(window->start_url_);
    window->show(settings.window);
    return window;
}

void ShellWindow::build_widgets(const WindowSettings& settings) {
    const WindowFields& w = settings.window;
    const WebviewFields& v = settings.webview;

    content_manager_ = GObjectPtr<WebKitUserContentManager>(webkit_user_content_manager_new());
    // Injected into the top frame only and at document start, so the bridge exists before any page
    // script runs.
    OwnedPtr<WebKitUserScript, webkit_user_script_unref> bridge(
        webkit_user_script_new(deps_.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content_manager_.get(), bridge.get());
    endpoint_.dispatcher = deps_.dispatcher;
    endpoint_.window_label = label_;
    endpoint_.webview_label = label_;
    // Read at call time, so each bridge call is attributed to the document committed when it
    // arrives.
    endpoint_.committed_page_url = [this] { return committed_uri_; };
    connect_bridge_transport(content_manager_.get(), &endpoint_);

    GObjectPtr<WebKitSettings> web_settings(webkit_settings_new());
    // Developer tools stay off unless the settings turn them on.
    webkit_settings_set_enable_developer_extras(web_settings.get(), v.devtools.value_or(false));
    webkit_settings_set_enable_javascript(web_settings.get(), !v.javascript_disabled);
    webkit_settings_set_enable_write_console_messages_to_stdout(web_settings.get(),
                                                                deps_.console_to_stdout);
    if (v.user_agent)
        webkit_settings_set_user_agent(web_settings.get(), v.user_agent->c_str());

    // g_object_ref_sink turns the floating reference into a full one held by web_view_, separate
    // from the box that packs the view later.
    web_view_ = GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref_sink(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", deps_.context, "user-content-manager",
                     content_manager_.get(), "settings", web_settings.get(), nullptr))));

    // Each handler gets this as its data; the destructor disconnects them by that same pointer.
    g_signal_connect(web_view_.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(web_view_.get(), "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(web_view_.get(), "web-process-terminated",
                     G_CALLBACK(on_web_process_terminated), this);

    GtkWidget* window = gtk_application_window_new(deps_.app);
    window_ = GTK_WINDOW(window);
    // The application's menu bar is hidden because the window packs its own menu bar above the web
    // view.
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
    gtk_window_set_title(window_, w.title.c_str());
    gtk_window_set_resizable(window_, w.resizable);
    gtk_window_set_decorated(window_, w.decorations);
    gtk_window_set_deletable(window_, w.closable);
    gtk_window_set_accept_focus(window_, w.focusable);
    gtk_window_set_keep_above(window_, w.always_on_top);
    gtk_window_set_keep_below(window_, w.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window_, w.skip_taskbar);
    if (w.center)
        gtk_window_set_position(window_, GTK_WIN_POS_CENTER);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* menubar = gtk_menu_bar_new_from_model(deps_.menubar);
    gtk_box_pack_start(GTK_BOX(box), menubar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(web_view_.get()), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);

    // The content area (the web view) gets the configured size; the menu bar comes on top.
    gtk_widget_show_all(menubar);
    int menubar_height = 0;
    gtk_widget_get_preferred_height(menubar, nullptr, &menubar_height);
    // With width 800, height 600 and a 28-pixel menu bar, the default size is 800 by 628, so the
    // web view gets 600.
    gtk_window_set_default_size(window_, static_cast<int>(w.width),
                                static_cast<int>(w.height) + menubar_height);
    // A position is applied only when both coordinates are set.
    if (w.x && w.y)
        gtk_window_move(window_, static_cast<int>(*w.x), static_cast<int>(*w.y));
    if (w.min_width || w.min_height) {
        // The minimum applies to the web view, not the window, so the menu bar is not counted; -1
        // leaves that side unconstrained, so a min_width of 400 alone requests 400 by -1.
        gtk_widget_set_size_request(GTK_WIDGET(web_view_.get()),
                                    static_cast<int>(w.min_width.value_or(-1)),
                                    static_cast<int>(w.min_height.value_or(-1)));
    }

    install_window_actions(GTK_APPLICATION_WINDOW(window), GTK_WIDGET(web_view_.get()));
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
}

// Maximise and fullscreen are requested before the window is shown; a window that is not visible
// still gives its web view the focus.
void ShellWindow::show(const WindowFields& w) {
    if (w.maximized)
        gtk_window_maximize(window_);
    if (w.fullscreen)
        gtk_window_fullscreen(window_);
    if (w.visible) {
        gtk_widget_show_all(GTK_WIDGET(window_));
        if (w.focus)
            gtk_window_present(window_);
    }
    gtk_widget_grab_focus(GTK_WIDGET(web_view_.get()));
}

ShellWindow::~ShellWindow() {
    // Handlers are disconnected first, so no signal raised during teardown reaches this object.
    if (web_view_)
        g_signal_handlers_disconnect_by_data(web_view_.get(), this);
    if (content_manager_)
        g_signal_handlers_disconnect_by_data(content_manager_.get(), &endpoint_);
    // window_ is null when GTK already destroyed the window (see on_destroy), so it is not
    // destroyed twice.
    if (window_) {
        g_signal_handlers_disconnect_by_data(window_, this);
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
}

void ShellWindow::evaluate_script(const std::string& script) {
    // No cancellable or callback is passed, so the script's result and any error are discarded.
    webkit_web_view_evaluate_javascript(web_view_.get(), script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void ShellWindow::load_from_shell(const std::string& uri) {
    // Set before the load starts, so the policy check for this navigation sees it and lets a local
    // target through.
    shell_load_uri_ = uri;
    webkit_web_view_load_uri(web_view_.get(), uri.c_str());
}

// A remote document must never share the web view with a local one: only the shell itself opens
// the local origin, and pages that are already local may move within it. So a remote page can
// neither navigate to the local origin nor redirect there, and the web view's committed URL names
// the document whose bridge calls arrive.
bool ShellWindow::allows_navigation(const std::string& target) const {
    // Targets outside the local origin are always allowed.
    if (!classify_page(target, PageRules{}).is_local())
        return true;
    // While a shell load is pending, until its commit clears the marker, any local target is
    // allowed, including redirects.
    if (!shell_load_uri_.empty())
        return true;
    // Otherwise a local target is allowed only when the committed document is itself local.
    return classify_page(committed_uri_, PageRules{}).is_local();
}

gboolean ShellWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<ShellWindow*>(data);
    // Response decisions are left to WebKit's default handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string target = uri ? uri : "";
    // No new window is ever opened here; only an http or https link followed by a user gesture
    // goes to the desktop's browser, and any other request, such as a script popup without a
    // gesture, is dropped.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // The shell has one window; links meant for a new one open in the desktop's browser.
        std::string scheme = scheme_of(target);
        if ((scheme == "https" || scheme == "http") &&
            webkit_navigation_action_is_user_gesture(action)) {
            // A failure to open the browser is ignored, since no error is requested.
            gtk_show_uri_on_window(self->window_, target.c_str(), GDK_CURRENT_TIME, nullptr);
        }
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (!self->allows_navigation(target)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

// Only the commit of a new document matters here.
void ShellWindow::on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<ShellWindow*>(data);
    if (event != WEBKIT_LOAD_COMMITTED)
        return;
    const char* uri = webkit_web_view_get_uri(web_view);
    self->committed_uri_ = uri ? uri : "";
    // Clearing the marker ends the shell's permission, so later local navigations depend on the
    // committed page.
    self->shell_load_uri_.clear();
    // The new document starts with no listeners; those of the previous page are dropped.
    self->deps_.events->remove_webview(self->label_);
}

void ShellWindow::on_web_process_terminated(WebKitWebView*,
                                            WebKitWebProcessTerminationReason reason,
                                            gpointer data) {
    auto* self = static_cast<ShellWindow*>(data);
    // A termination requested through the API is deliberate and is not followed by a reload.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        return;
    // Show again what the window showed, rather than leave it blank.
    self->deps_.events->remove_webview(self->label_);
    // Reloading through load_from_shell lets the recovery re-enter the local origin; with nothing
    // committed yet, the start URL is used.
    self->load_from_shell(self->committed_uri_.empty() ? self->start_url_ : self->committed_uri_);
}

gboolean ShellWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<ShellWindow*>(data);
    // FALSE lets GTK go on and destroy the window; TRUE below keeps it open.
    if (!self->deps_.events->has_listeners(self->label_, kCloseRequestedEvent))
        return FALSE;
    // A page that listens decides; the window stays open.
    (void)self->deps_.events->emit_to(self->label_, kCloseRequestedEvent, Json(nullptr));
    return TRUE;
}

// Clears window_ so the destructor does not destroy it again; the owner's callback runs last and
// self is not used after it.
void ShellWindow::on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<ShellWindow*>(data);
    self->deps_.events->remove_webview(self->label_);
    g_signal_handlers_disconnect_by_data(self->window_, self);
    self->window_ = nullptr;
    if (self->deps_.on_destroyed)
        self->deps_.on_destroyed(self->label_);
}

}  // namespace corvane::gtk
