// A host bridge for pages in Chromium, installed before any page script with
// page.addInitScript(fakeHost): it records every command in window.__calls,
// answers null, and window.__emit(event, payload) plays a host event.
export function fakeHost() {
  const listeners = new Map();
  window.__calls = [];
  window.__emit = (event, payload) => (listeners.get(event) ?? []).forEach((cb) => cb(payload));
  window.__NIMBARA__ = {
    platform: 'linux',
    async invoke(cmd, args) {
      window.__calls.push({ cmd, args });
      return cmd === 'autostart_get' ? false : null;
    },
    async listen(event, cb) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event).add(cb);
      return () => listeners.get(event).delete(cb);
    },
  };
}
