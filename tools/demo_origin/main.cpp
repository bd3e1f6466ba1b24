#include <libsoup/soup.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lifelines.h"
#include "options.h"
#include "platform/gtk/gerror_text.h"
#include "platform/gtk/gobject_ptr.h"
#include "request_log.h"
#include "routes.h"

namespace corvane::demo_origin {
namespace {

using MainLoopPtr = gtk::OwnedPtr<GMainLoop, g_main_loop_unref>;

// Runtime failures exit with status 1; option errors in main exit with 2.
int fail(const std::string& message) {
    std::fprintf(stderr, "corvane-demo-origin: %s\n", message.c_str());
    return 1;
}

// The port the server really listens on (the system's choice when 0 was asked for).
unsigned listening_port(SoupServer* server) {
    // libsoup hands back a new list owned by the caller; only the first URI's port is read, and an
    // empty list gives 0.
    GSList* uris = soup_server_get_uris(server);
    const unsigned port =
        uris ? static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data))) : 0;
    // Frees both the list and the GUri it holds, one reference per element.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    return port;
}

int serve(const Options& options) {
    gtk::GErrorPtr error;
    gtk::GObjectPtr<GTlsCertificate> certificate(g_tls_certificate_new_from_files(
        options.cert_file.c_str(), options.key_file.c_str(), error.out()));
    if (!certificate) {
        return fail("cannot load the certificate and key: " + gtk::gerror_text(error.get()));
    }
    auto log = RequestLog::open(options.log_file, options.log_times);
    if (!log)
        return fail(log.error());

    // The certificate is set at construction, so listening with SOUP_SERVER_LISTEN_HTTPS below has
    // it available.
    gtk::GObjectPtr<SoupServer> server(static_cast<SoupServer*>(
        g_object_new(SOUP_TYPE_SERVER, "tls-certificate", certificate.get(), nullptr)));
    // Routes receive a raw pointer to this context, so it must stay alive for as long as the
    // server can dispatch requests.
    RouteContext context{&log.value(), options.test_pages_dir};
    install_routes(server.get(), &context);

    // Loopback IPv4 only: the demo origin is never reachable from another machine.
    gtk::GObjectPtr<GSocketAddress> address(
        g_inet_socket_address_new_from_string("127.0.0.1", options.port));
    if (!soup_server_listen(server.get(), address.get(), SOUP_SERVER_LISTEN_HTTPS, error.out())) {
        return fail("cannot listen on 127.0.0.1:" + std::to_string(options.port) + ": " +
                    gtk::gerror_text(error.get()));
    }

    MainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
    // Constructed only after listening succeeded, so an early return never leaves signal or poll
    // sources behind.
    Lifelines lifelines(loop.get(), options.parent_pid, options.stdin_lifeline);
    // Printed after listen so that --port 0 reports the port the system chose; the flush matters
    // because stdout is block-buffered when it is a pipe.
    std::printf("listening on https://localhost:%u\n", listening_port(server.get()));
    std::fflush(stdout);
    g_main_loop_run(loop.get());

    // Stops accepting connections before the locals are destroyed in reverse order.
    soup_server_disconnect(server.get());
    return 0;
}

}  // namespace
}  // namespace corvane::demo_origin

int main(int argc, char** argv) {
    using namespace corvane::demo_origin;
    // A reader of stdout that went away must not kill the server mid-request.
    signal(SIGPIPE, SIG_IGN);
    auto options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        // kUsage ends in a newline, so the message and usage text print as separate lines.
        std::fprintf(stderr, "corvane-demo-origin: %s\n%s", options.error().c_str(), kUsage);
        return 2;
    }
    return serve(*options);
}
