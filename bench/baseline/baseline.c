// The floor the shell is measured against: the least a GTK 3 + WebKitGTK program does to show one
// page from a custom scheme in a 1440x960 window and then move to the application origin, with a
// script-message channel that answers every message.
//   bench_baseline --origin https://HOST:PORT [--trust-cert PEM] [--page FILE [--query Q]]
//                  [--reply-delay-us N] [--console]
// Without --page the window shows a page whose first script replaces it after 180 ms with
// ORIGIN/?nativeShell=1; with --page it shows FILE, with Q as the query of its address. Messages
// posted to webkit.messageHandlers.bench are answered with "Rnull", or, for ["echo", TEXT], with
// "R" TEXT; with --reply-delay-us the handler first blocks for N microseconds, as a handler does
// that waits for another service (the keyring) before it answers.
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

// The scheme the page is served under; the address built in main starts with it.
#define BASELINE_SCHEME "bench"
// The message-handler name; scripts reach it as webkit.messageHandlers.bench.
#define BASELINE_CHANNEL "bench"

// Filled by parse_options starting from all zeros. The string fields point into argv and are never
// freed.
typedef struct {
    const char* origin;
    const char* trust_cert;
    const char* page_file;
    const char* query;
    gulong reply_delay_us;
    gboolean console;
} BaselineOptions;

// Set once by load_page before the scheme is registered, read by every scheme request, and
// released after gtk_main returns. It is a global because the callbacks are connected with NULL
// user data.
static GBytes* page_bytes;
// A copy of the option, so that on_message can read it without user data.
static gulong reply_delay_us;

static char* hand_off_page(const char* origin) {
    return g_strdup_printf(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Baseline</title></head>"
        "<body><p>Starting</p><script>"
        "setTimeout(function () { location.replace(%s + \"/?nativeShell=1\"); }, 180);"
        "</script></body></html>",
        origin);
}

// Answers every request under the scheme with the same page, whatever path or query it names. Each
// request gets a new memory stream, so every reader starts at the first byte.
static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    (void)data;
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(page_bytes);
    webkit_uri_scheme_request_finish(request, stream, (gint64)g_bytes_get_size(page_bytes),
                                     "text/html");
}

// Returning TRUE marks the message as handled. A reply is always sent, so no script promise is
// left waiting.
static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer data) {
    (void)manager;
    (void)data;
    // g_usleep blocks the GTK main loop, so other events also wait for the whole delay.
    if (reply_delay_us > 0)
        g_usleep(reply_delay_us);
    g_autofree char* answer = NULL;
    // Anything other than an array whose first element is the string "echo" falls through to
    // "Rnull". For example, ["echo","hi"] is answered with "Rhi", while "echo" sent alone as a
    // string gets "Rnull".
    if (jsc_value_is_array(message)) {
        g_autoptr(JSCValue) tag = jsc_value_object_get_property_at_index(message, 0);
        if (jsc_value_is_string(tag)) {
            g_autofree char* tag_text = jsc_value_to_string(tag);
            if (strcmp(tag_text, "echo") == 0) {
                // The second element is converted by jsc_value_to_string, so a value that is not a
                // string is echoed in its text form.
                g_autoptr(JSCValue) text = jsc_value_object_get_property_at_index(message, 1);
                g_autofree char* text_value = jsc_value_to_string(text);
                answer = g_strconcat("R", text_value, NULL);
            }
        }
    }
    // The reply is created in the message's own JavaScript context.
    g_autoptr(JSCValue) value =
        jsc_value_new_string(jsc_value_get_context(message), answer ? answer : "Rnull");
    webkit_script_message_reply_return_value(reply, value);
    return TRUE;
}

// --console is the only option that takes no value. Every other option needs a following argument,
// and a repeated option keeps its last value. An unknown option returns FALSE.
static gboolean parse_options(int argc, char** argv, BaselineOptions* options) {
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i];
        if (strcmp(name, "--console") == 0) {
            options->console = TRUE;
            continue;
        }
        // For example, "--origin" as the last argument fails here, and main prints the usage and
        // exits with 2.
        if (i + 1 >= argc)
            return FALSE;
        if (strcmp(name, "--origin") == 0)
            options->origin = argv[++i];
        else if (strcmp(name, "--trust-cert") == 0)
            options->trust_cert = argv[++i];
        else if (strcmp(name, "--page") == 0)
            options->page_file = argv[++i];
        else if (strcmp(name, "--query") == 0)
            options->query = argv[++i];
        else if (strcmp(name, "--reply-delay-us") == 0)
            options->reply_delay_us = strtoul(argv[++i], NULL, 10);
        else
            return FALSE;
    }
    // --page without --origin is accepted; trust_certificate then does nothing.
    return options->origin != NULL || options->page_file != NULL;
}

static gboolean load_page(const BaselineOptions* options) {
    if (options->page_file) {
        g_autoptr(GError) error = NULL;
        char* contents = NULL;
        gsize length = 0;
        if (!g_file_get_contents(options->page_file, &contents, &length, &error)) {
            fprintf(stderr, "bench_baseline: %s\n", error->message);
            return FALSE;
        }
        // The GBytes takes ownership of contents, so it is not freed separately.
        page_bytes = g_bytes_new_take(contents, length);
        return TRUE;
    }
    // The origin goes into the script as a JSON-quoted string literal.
    g_autoptr(GString) quoted = g_string_new("\"");
    for (const char* c = options->origin; *c; ++c) {
        if (*c == '"' || *c == '\\' || *c == '<' || (unsigned char)*c < 0x20)
            g_string_append_printf(quoted, "\\u%04x", (unsigned char)*c);
        else
            g_string_append_c(quoted, *c);
    }
    g_string_append_c(quoted, '"');
    char* page = hand_off_page(quoted->str);
    // strlen leaves out the terminating NUL, so the served length is just the HTML.
    page_bytes = g_bytes_new_take(page, strlen(page));
    return TRUE;
}

// Does nothing unless both a certificate and an origin are given. The origin's host is parsed
// first, and the certificate is loaded only if that succeeds. Either failure prints its GError,
// and main then exits with 1.
static gboolean trust_certificate(WebKitWebContext* context, const BaselineOptions* options) {
    if (!options->trust_cert || !options->origin)
        return TRUE;
    g_autoptr(GError) error = NULL;
    g_autoptr(GUri) uri = g_uri_parse(options->origin, G_URI_FLAGS_NONE, &error);
    g_autoptr(GTlsCertificate) certificate =
        uri ? g_tls_certificate_new_from_file(options->trust_cert, &error) : NULL;
    if (!certificate) {
        fprintf(stderr, "bench_baseline: %s\n", error->message);
        return FALSE;
    }
    // Trust is granted per host, with no regard to port or scheme.
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, g_uri_get_host(uri));
    return TRUE;
}

int main(int argc, char** argv) {
    BaselineOptions options = {0};
    if (!parse_options(argc, argv, &options)) {
        fprintf(stderr,
                "usage: bench_baseline --origin URL [--trust-cert PEM] [--page FILE [--query Q]] "
                "[--reply-delay-us N] [--console]\n");
        return 2;
    }
    reply_delay_us = options.reply_delay_us;
    gtk_init(NULL, NULL);
    // Must run before the scheme is registered and the view loads, so page_bytes is set when the
    // first request arrives.
    if (!load_page(&options))
        return 1;

    // Storage and cache sit in per-user directories of their own, so runs do not share WebKit data
    // with other programs.
    g_autofree char* data_dir = g_build_filename(g_get_user_data_dir(), "bench-baseline", NULL);
    g_autofree char* cache_dir = g_build_filename(g_get_user_cache_dir(), "bench-baseline", NULL);
    g_autoptr(WebKitWebsiteDataManager) data_manager = webkit_website_data_manager_new(
        "base-data-directory", data_dir, "base-cache-directory", cache_dir, NULL);
    g_autoptr(WebKitWebContext) context =
        webkit_web_context_new_with_website_data_manager(data_manager);
    webkit_web_context_register_uri_scheme(context, BASELINE_SCHEME, on_scheme_request, NULL, NULL);
    // Marked secure, so WebKit treats pages of this scheme as it treats https pages.
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), BASELINE_SCHEME);
    if (!trust_certificate(context, &options))
        return 1;

    g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
    // A NULL world name means the handler is registered in the default script world. The signal
    // detail below must name the same channel.
    webkit_user_content_manager_register_script_message_handler_with_reply(content,
                                                                           BASELINE_CHANNEL, NULL);
    g_signal_connect(content, "script-message-with-reply-received::" BASELINE_CHANNEL,
                     G_CALLBACK(on_message), NULL);

    g_autoptr(WebKitSettings) settings = webkit_settings_new();
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, options.console);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Baseline");
    gtk_window_set_default_size(GTK_WINDOW(window), 1440, 960);
    // Closing the window ends gtk_main, after which main releases page_bytes and returns 0.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                "user-content-manager", content, "settings", settings, NULL));
    gtk_container_add(GTK_CONTAINER(window), view);
    g_autofree char* address =
        g_strconcat(BASELINE_SCHEME "://localhost/", options.query ? "?" : "",
                    options.query ? options.query : "", NULL);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
    gtk_widget_show_all(window);
    gtk_main();
    g_bytes_unref(page_bytes);
    return 0;
}
