#include "shell/gtk/storage_writes.hpp"

namespace nimbara {

// The time is taken once the call has handed the change over, so a disk write stamped later than
// it (with a margin for the hand-over) holds the change. Session storage never reaches the disk and
// is not counted.
const char* const kStorageWritesScript = R"JS((() => {
  "use strict";
  if (window.top !== window || window.__NIMBARA_WRITTEN__) return;
  const proto = Storage.prototype;
  let last = 0;
  for (const name of ["setItem", "removeItem", "clear"]) {
    const original = proto[name];
    proto[name] = function (...args) {
      try {
        return original.apply(this, args);
      } finally {
        if (this === window.localStorage) last = Date.now();
      }
    };
  }
  Object.defineProperty(window, "__NIMBARA_WRITTEN__", { value: () => last });
})();)JS";

const char* const kPageGoesScript = R"JS(
window.dispatchEvent(new PageTransitionEvent('pagehide', {persisted: false}));
const written = window.__NIMBARA_WRITTEN__;
return typeof written === 'function' ? written() : 0;)JS";

}  // namespace nimbara
