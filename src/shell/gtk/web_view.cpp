// The web view: its context and storage, the page bridge (calls in, answers and events out) and
// the rules that keep the page on its own origin.
#include <chrono>
#include <optional>
#include <string>

#include "core/bridge_protocol.hpp"
#include "shell/debug_log.hpp"
#include "shell/gtk/bridge_script.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/page_call.hpp"
#include "shell/gtk/storage_writes.hpp"
#include "shell/gtk/web_test_route.hpp"
#include "shell/linux/child_descriptors.hpp"
#include "shell/user_dirs.hpp"
#include "version.hpp"

namespace nimbara {
namespace {

constexpr const char* kScheme = "nimbara";
constexpr const char* kHandlerName = "nimbara";
constexpr const char* kTestHandlerName = "nimbaraTest";
constexpr const char* kEmitEvent = "const b = window.__NIMBARA__; if (b) b.__emit(n, p);";

// The result of a call into the page, which is owned by whoever finishes the call: the number the
// page answered, 0 for any other answer or none.
double finish_page_call(GObject* view, GAsyncResult* result) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    double number = value && jsc_value_is_number(value) ? jsc_value_to_double(value) : 0;
    if (value) g_object_unref(value);
    g_clear_error(&error);
    return number;
}

void add_script(WebKitUserContentManager* content, const char* script) {
    WebKitUserScript* user_script =
        webkit_user_script_new(script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
}

const char* termination_text(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "went past its memory limit";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            return "was ended by the program";
    }
    return "ended";
}

WebKitSettings* make_settings(bool devtools) {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, devtools);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    if (g_getenv("NIMBARA_CONSOLE"))
        webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    return settings;
}

// The page never leaves its own origin: links and drops would otherwise replace the island.
gboolean keep_on_origin(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* req = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(req);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
        g_str_has_prefix(uri, "nimbara://app/"))
        return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

void answer(PendingReply* pending, const CommandResult& result) {
    std::string text = answer_envelope(result);
    JSCValue* value = jsc_value_new_string(pending->context, text.c_str());
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(pending->reply);
    g_object_unref(pending->context);
    delete pending;
}

// Lets end-to-end tests drive the session that WebDriver starts with the island's own view.
void allow_automation(WebKitWebContext* context, GtkShell* shell) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(
        context, "automation-started",
        G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, GtkShell* self) {
            WebKitApplicationInfo* info = webkit_application_info_new();
            webkit_application_info_set_name(info, "nimbara");
            webkit_application_info_set_version(info, kVersionMajor, kVersionMinor, kVersionPatch);
            webkit_automation_session_set_application_info(session, info);
            webkit_application_info_unref(info);
            g_signal_connect(session, "create-web-view",
                             G_CALLBACK(+[](WebKitAutomationSession*, GtkShell* s) {
                                 return WEBKIT_WEB_VIEW(s->view_widget());
                             }),
                             self);
        }),
        shell);
}

}  // namespace

WebKitWebContext* GtkShell::make_web_context() {
    std::string data_dir = (user_data_root() / "webdata").string();
    storage_dir_ = data_dir;
    std::string cache_dir =
        (xdg_base_dir("XDG_CACHE_HOME", g_get_home_dir(), ".cache") / "nimbara" / "webcache")
            .string();
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                        "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    apply_web_test_route(context);

    webkit_web_context_register_uri_scheme(
        context, kScheme,
        [](WebKitURISchemeRequest* request, gpointer) { serve_app_file(request); }, nullptr,
        nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    if (options_.automation) allow_automation(context, this);
    return context;
}

WebKitUserContentManager* GtkShell::make_content_manager() {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    add_script(content, bridge_script(options_.bridge_key, "linux").c_str());
    add_script(content, kStorageWritesScript);
    g_signal_connect(content, "script-message-with-reply-received::nimbara",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, GtkShell* self) -> gboolean {
                         self->on_message(value, reply);
                         return TRUE;
                     }),
                     this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName,
                                                                           nullptr);
    if (options_.automation) {
        // Lets end-to-end tests push an event with any bytes through the real emission path.
        // Only with automation switched on, which already hands the page to a local driver.
        g_signal_connect(content, "script-message-received::nimbaraTest",
                         G_CALLBACK(on_test_message), this);
        webkit_user_content_manager_register_script_message_handler(content, kTestHandlerName);
    }
    return content;
}

void GtkShell::build_view() {
    context_ = make_web_context();
    WebKitUserContentManager* content = make_content_manager();
    WebKitSettings* settings = make_settings(options_.devtools);
    WebKitWebsitePolicies* policies =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content,
                     "settings", settings, "website-policies", policies,
                     "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    g_object_unref(settings);
    g_object_unref(policies);
    gtk_widget_set_size_request(GTK_WIDGET(view_), 1, 1);
    apply_transparency();
    connect_view_signals();
    drops_->connect(GTK_WIDGET(view_));

    load_page();
}

void GtkShell::load_page() {
    // The load may start the page's process (and, the first time, the network process), which
    // would otherwise inherit every descriptor libraries left open across exec.
    close_descriptors_on_exec();
    std::string url = config_.origin + "/" + config_.window.url;
    webkit_web_view_load_uri(view_, url.c_str());
}

// The page's process can end at any time (the kernel's out-of-memory killer, a fault in the
// engine). The page's records are in storage, so loading it again brings the island back; a page
// that keeps ending is given up on, and the rest of the host carries on.
void GtkShell::on_web_process_ended(WebKitWebProcessTerminationReason reason) {
    if (hooks_.page_gone) hooks_.page_gone();
    if (quitting_) return;
    std::string why = std::string("web view: the page's process ") + termination_text(reason);
    std::optional<std::chrono::milliseconds> wait =
        page_restarts_.ended(std::chrono::steady_clock::now());
    if (!wait) {
        debug_log(why + "; it ended again too soon after " +
                  std::to_string(page_restarts_.in_a_row()) +
                  " restarts in a row and is not started again (the tray still works)");
        if (gtk_window_) gtk_widget_hide(GTK_WIDGET(gtk_window_));
        return;
    }
    debug_log(why + "; loading the page again in " + std::to_string(wait->count()) +
              " ms (restart " + std::to_string(page_restarts_.in_a_row()) + " in a row)");
    remove_source(page_restart_);
    page_restart_ = g_timeout_add(
        static_cast<guint>(wait->count()),
        [](gpointer data) -> gboolean {
            auto* self = static_cast<GtkShell*>(data);
            self->page_restart_ = 0;
            self->page_restarts_.restarted(std::chrono::steady_clock::now());
            self->load_page();
            return G_SOURCE_REMOVE;
        },
        this);
}

void GtkShell::connect_view_signals() {
    g_signal_connect(view_, "decide-policy", G_CALLBACK(keep_on_origin), nullptr);
    // A new load replaces the page (a reload, a restart): what the old one started is nobody's.
    g_signal_connect(view_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent load, GtkShell* self) {
                         if (load == WEBKIT_LOAD_STARTED && self->hooks_.page_gone)
                             self->hooks_.page_gone();
                     }),
                     this);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                    GtkShell* self) { self->on_web_process_ended(reason); }),
                     this);
    if (!options_.devtools) {
        g_signal_connect(view_, "context-menu",
                         G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                        WebKitHitTestResult*, gpointer) -> gboolean {
                             // The island is not a browser: no Back/Reload/Inspect menu.
                             return TRUE;
                         }),
                         nullptr);
    }
    if (options_.automation) {
        g_signal_connect(view_, "close",
                         G_CALLBACK(+[](WebKitWebView*, GtkShell* self) { self->request_exit(0); }),
                         this);
    }
}

void GtkShell::on_message(JSCValue* value, WebKitScriptMessageReply* reply) {
    auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                     JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))};
    std::string text;
    if (jsc_value_is_object(value)) {
        gchar* json_text = jsc_value_to_json(value, 0);
        if (json_text) text = json_text;
        g_free(json_text);
    }
    Reply answer_channel([this, pending](CommandResult result) {
        if (std::this_thread::get_id() == main_thread_) {
            answer(pending, result);
        } else {
            posts_.post([pending, result = std::move(result)] { answer(pending, result); });
        }
    });
    handle_bridge_message(dispatcher_, options_.bridge_key, text, answer_channel);
}

bool GtkShell::deliver_event(const std::string& name, const json& payload) {
    if (!view_) return false;
    // The payload travels as a string argument and is parsed in the page: it is never part of
    // the script's text, whatever characters it holds. The engine only borrows the arguments,
    // and tells when the page has run the call, which frees room for the next event.
    call_with_arguments(event_arguments(name, event_payload_text(payload)), [this](GVariant* args) {
        webkit_web_view_call_async_javascript_function(
            view_, kEmitEvent, -1, args, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer self) {
                finish_page_call(view, result);
                static_cast<GtkShell*>(self)->events_.taken();
            },
            this);
    });
    return true;
}

void GtkShell::flush_page(void (*done)(GtkShell*, double last_write_ms)) {
    if (!view_) return done(this, 0);
    struct Call {
        GtkShell* shell;
        void (*done)(GtkShell*, double);
    };
    webkit_web_view_call_async_javascript_function(
        view_, kPageGoesScript, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            double last_write_ms = finish_page_call(view, result);
            auto* call = static_cast<Call*>(data);
            call->done(call->shell, last_write_ms);
            delete call;
        },
        new Call{this, done});
}

void GtkShell::on_test_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                               GtkShell* self) {
    // The plain message signal of this API still hands over the older result wrapper.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gchar* text = jsc_value_to_json(value, 0);
    json msg = json::parse(text ? text : "null", nullptr, false);
    g_free(text);
    if (!msg.is_object() || !msg["event"].is_string() || !msg["hex"].is_string()) return;
    const std::string& hex = msg["hex"].get_ref<const std::string&>();
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        int hi = g_ascii_xdigit_value(hex[i]), lo = g_ascii_xdigit_value(hex[i + 1]);
        if (hi < 0 || lo < 0) return;
        bytes.push_back(static_cast<char>(hi * 16 + lo));
    }
    (void)self->events_.emit(msg["event"].get<std::string>(), json{{"text", bytes}});
}

}  // namespace nimbara
