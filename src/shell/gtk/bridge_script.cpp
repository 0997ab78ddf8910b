/*
 * Builds the JavaScript text that the shell injects into the page's top frame. The script creates
 * a frozen, non-enumerable window.__NIMBARA__ object whose invoke sends {k, c, a} to the "nimbara"
 * message handler and resolves with the host's answer. Its listen and __emit pair keeps a set of
 * callbacks per event name, and the host calls __emit to deliver events. The C++ side only fills
 * two placeholders in a fixed template. The script returns early in a subframe, when the bridge
 * already exists, or when the handler is missing.
 */
#include "shell/gtk/bridge_script.hpp"

namespace nimbara {

// Returns the template with "@KEY@" and "@PLATFORM@" filled in. Inside the script, asJson counts
// nesting through a WeakMap keyed by each value's holder: stringify's wrapper gets 0, so the
// arguments object is depth 1, its child objects depth 2, and the 65th level is refused. Refusals
// are thrown as plain strings, so invoke rejects with readable text and the message is never
// posted.
std::string bridge_script(const std::string& key, const std::string& platform) {
    // The key and platform are Z85 and a fixed word: neither holds a quote or a backslash, so
    // they can stand inside a string literal. Everything that comes later from outside (command
    // answers, event payloads) reaches the page as data, never as script text.
    std::string script = R"JS((() => {
  "use strict";
  if (window.top !== window || window.__NIMBARA__) return;
  const key = "@KEY@";
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.nimbara;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const listeners = new Map();
  // Arguments travel as JSON. What JSON cannot hold is refused here, at once and in words: left to
  // the message channel, a function or a cycle was lost on the way or never answered.
  const maxDepth = 64;
  const refusal = (what) => "refused: " + what + " cannot be sent to the host";
  const asJson = (args) => {
    const depths = new WeakMap();
    try {
      return JSON.stringify(args, function (key, value) {
        const kind = typeof value;
        if (kind === "function") throw refusal("a function");
        if (kind === "symbol") throw refusal("a Symbol");
        if (kind === "bigint") throw refusal("a BigInt");
        if (value !== null && kind === "object") {
          const depth = (depths.get(this) || 0) + 1;
          if (depth > maxDepth) throw refusal("arguments nested deeper than " + maxDepth + " levels");
          depths.set(value, depth);
        }
        return value;
      });
    } catch (error) {
      if (typeof error === "string") throw error;
      if (error instanceof TypeError && /cycl|circular/i.test(String(error.message)))
        throw refusal("arguments that contain themselves");
      throw "refused: the arguments cannot be written as JSON: " + String(error && error.message);
    }
  };
  const bridge = {
    platform: "@PLATFORM@",
    invoke(command, args) {
      let record;
      try {
        record = asJson(args === undefined ? {} : args);
      } catch (error) {
        return Promise.reject(error);
      }
      return post({ k: key, c: String(command), a: JSON.parse(record) }).then((text) => {
        const answer = typeof text === "string" ? JSON.parse(text) : null;
        if (answer && answer.ok === true) return answer.v;
        throw (answer && typeof answer.e === "string") ? answer.e : "invalid answer from host";
      });
    },
    listen(event, callback) {
      const name = String(event);
      let set = listeners.get(name);
      if (!set) { set = new Set(); listeners.set(name, set); }
      const entry = (payload) => callback(payload);
      set.add(entry);
      return Promise.resolve(() => { set.delete(entry); });
    },
  };
  Object.defineProperty(bridge, "__emit", {
    value(name, text) {
      const set = listeners.get(name);
      if (!set || set.size === 0) return;
      const payload = JSON.parse(text);
      for (const entry of Array.from(set)) {
        try { entry(payload); } catch (error) { console.error(error); }
      }
    },
  });
  Object.freeze(bridge);
  Object.defineProperty(window, "__NIMBARA__", { value: bridge, enumerable: false, configurable: false, writable: false });
})();)JS";
    // Only the first occurrence is replaced; each placeholder appears once in the template, and a
    // missing one leaves the script as it was instead of failing.
    auto replace = [&](const std::string& what, const std::string& with) {
        auto at = script.find(what);
        if (at != std::string::npos) script.replace(at, what.size(), with);
    };
    // The key goes in first, then the platform word; both are spliced into string literals, so
    // neither may contain a quote or a backslash.
    replace("@KEY@", key);
    replace("@PLATFORM@", platform);
    return script;
}

}  // namespace nimbara
