#pragma once
// What the host hands the web engine when it calls a function in the page. The engine only
// borrows the arguments: it neither sinks a floating reference nor releases one, so whoever built
// them must release them, or every call leaves its arguments behind.

#include <glib.h>

#include <functional>
#include <string>

namespace nimbara {

// The {n: name, p: text} arguments of the page's event function. The payload text is moved into
// the value, not copied. Returns a floating reference.
GVariant* event_arguments(const std::string& name, std::string payload_text);

// Takes hold of `arguments` (sinking a floating reference, adding one to an owned value), lets
// `call` borrow them for the duration and releases the hold afterwards. A caller that owned
// `arguments` still owns them.
void call_with_arguments(GVariant* arguments, const std::function<void(GVariant*)>& call);

}  // namespace nimbara
