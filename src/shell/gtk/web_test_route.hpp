#pragma once

#include <webkit2/webkit2.h>

namespace nimbara {

// Test only: when NIMBARA_TEST_WEB_PROXY names a loopback proxy, the page's own requests go
// through it and the fake's certificate (NIMBARA_TEST_WEB_CERT) is accepted for the names in
// NIMBARA_TEST_CONNECT_TO, and no other. Call once, before the first web view of `context` loads.
// Without the variable it does nothing.
void apply_web_test_route(WebKitWebContext* context);

}  // namespace nimbara
