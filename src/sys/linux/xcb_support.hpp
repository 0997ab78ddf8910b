#pragma once

// Small helpers shared by the threads that keep an xcb connection of their own.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace nimbara {

// Replies and errors come from malloc and are freed by the caller.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XPtr = std::unique_ptr<T, FreeDeleter>;

// Interns every name with one round trip; a name the server refuses gets XCB_NONE.
inline void intern_atoms(xcb_connection_t* c, std::span<const std::string_view> names,
                         xcb_atom_t* out) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (std::string_view name : names)
        cookies.push_back(
            xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        XPtr<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
        out[i] = r ? r->atom : XCB_NONE;
    }
}

}  // namespace nimbara
