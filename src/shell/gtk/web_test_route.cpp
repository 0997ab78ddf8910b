#include "shell/gtk/web_test_route.hpp"

#include <string>

#include "net/page_test_route.hpp"
#include "shell/debug_log.hpp"

namespace nimbara {

void apply_web_test_route(WebKitWebContext* context) {
    PageTestRoute route = PageTestRoute::from_process_environment();
    for (const std::string& note : route.notes) debug_log(note);
    if (!route.active()) return;

    // Every address, also the unrouted ones, goes through the proxy: it only ever leads to the
    // fake, so nothing the page asks for under test reaches a real service. Loopback stays
    // direct, since that is where a test's own local servers already are.
    const gchar* const loopback[] = {"localhost", "127.0.0.0/8", "::1", nullptr};
    WebKitNetworkProxySettings* proxy =
        webkit_network_proxy_settings_new(route.proxy.c_str(), loopback);
    webkit_website_data_manager_set_network_proxy_settings(
        webkit_web_context_get_website_data_manager(context), WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
        proxy);
    webkit_network_proxy_settings_free(proxy);
    debug_log("web test route: the page's requests go through " + route.proxy);

    if (route.certificate_pem.empty() || route.hosts.empty()) return;
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_pem(
        route.certificate_pem.data(), static_cast<gssize>(route.certificate_pem.size()), &error);
    if (!certificate) {
        debug_log(std::string("web test route: the certificate was not read: ") +
                  (error ? error->message : "unknown error"));
        g_clear_error(&error);
        return;
    }
    for (const std::string& host : route.hosts)
        webkit_web_context_allow_tls_certificate_for_host(context, certificate, host.c_str());
    g_object_unref(certificate);
}

}  // namespace nimbara
