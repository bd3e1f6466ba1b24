/*
 * Builds the application's web context. The data and cache folders are named by the identifier
 * under the user's XDG folders, cookies are stored in SQLite in the data folder, and the asset and
 * bridge schemes are marked secure and CORS-enabled. When a PEM is given, that certificate is
 * allowed for trust_host. The only failure is a PEM that cannot be parsed.
 */
#include "platform/gtk/web_context.h"

#include "platform/gtk/gerror_text.h"

namespace corvane::gtk {

Result<GObjectPtr<WebKitWebContext>> create_web_context(const WebContextOptions& options) {
    // With the identifier "app" and the data folder "/home/u/.local/share", this gives
    // "/home/u/.local/share/app".
    GFreePtr<gchar> data_dir(
        g_build_filename(g_get_user_data_dir(), options.identifier.c_str(), nullptr));
    GFreePtr<gchar> cache_dir(
        g_build_filename(g_get_user_cache_dir(), options.identifier.c_str(), nullptr));
    GObjectPtr<WebKitWebsiteDataManager> data_manager(webkit_website_data_manager_new(
        "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
    GObjectPtr<WebKitWebContext> context(
        webkit_web_context_new_with_website_data_manager(data_manager.get()));

    GFreePtr<gchar> cookie_file(g_build_filename(data_dir.get(), "cookies.sqlite", nullptr));
    webkit_cookie_manager_set_persistent_storage(
        webkit_web_context_get_cookie_manager(context.get()), cookie_file.get(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    // Secure makes pages on these schemes secure contexts; CORS-enabled lets cross-origin requests
    // to them follow CORS.
    for (const char* scheme : {kAssetScheme, kBridgeScheme}) {
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }

    if (!options.trust_cert_pem.empty()) {
        GErrorPtr error;
        GObjectPtr<GTlsCertificate> certificate(
            g_tls_certificate_new_from_pem(options.trust_cert_pem.c_str(), -1, error.out()));
        if (!certificate)
            return Err("the test certificate is unreadable: " + gerror_text(error.get()));
        webkit_web_context_allow_tls_certificate_for_host(context.get(), certificate.get(),
                                                          options.trust_host.c_str());
    }
    return context;
}

}  // namespace corvane::gtk
