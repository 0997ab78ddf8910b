#include "shell/gtk/page_call.hpp"

namespace nimbara {

GVariant* event_arguments(const std::string& name, std::string payload_text) {
    // A serialised string is its bytes and a closing NUL, which std::string keeps after size().
    auto* owned = new std::string(std::move(payload_text));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->c_str(), owned->size() + 1, [](gpointer p) { delete static_cast<std::string*>(p); },
        owned);
    // Not trusted: GLib checks it is one NUL-terminated UTF-8 string before the engine reads it.
    GVariant* text = g_variant_new_from_bytes(G_VARIANT_TYPE_STRING, bytes, FALSE);
    g_bytes_unref(bytes);
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&builder, "{sv}", "n", g_variant_new_string(name.c_str()));
    g_variant_builder_add(&builder, "{sv}", "p", text);
    return g_variant_builder_end(&builder);
}

void call_with_arguments(GVariant* arguments, const std::function<void(GVariant*)>& call) {
    GVariant* held = arguments ? g_variant_ref_sink(arguments) : nullptr;
    call(held);
    if (held) g_variant_unref(held);
}

}  // namespace nimbara
