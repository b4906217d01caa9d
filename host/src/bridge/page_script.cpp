/*
 * Builds the JavaScript that forms the page's half of the bridge by filling the frame key and the
 * size limit into a fixed template. In the page, invoke stores a promise under a fresh id and
 * posts the request as JSON; the host later evaluates __settle with that id to finish it. A
 * Channel among the arguments serialises to "__CHANNEL__:<id>", and the host streams to it through
 * __callback. The script gives up early if the bridge object already exists or the native message
 * handler is missing, so neither case redefines anything.
 */
#include "bridge/page_script.hpp"

namespace dojova::bridge {
namespace {

// Runs at document start in the top frame, before any script of the page. Everything the page
// can reach is frozen; the key stays inside the closure.
constexpr std::string_view kScript = R"js((() => {
  if (window.__DOJOVA_INTERNALS__) return;
  const KEY = "@KEY@";
  const MAX_REQUEST = @MAX@;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.dojova;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);

  const callbacks = new Map();
  let nextCallback = 1;
  function transformCallback(fn, once = false) {
    const id = nextCallback++;
    callbacks.set(id, (payload) => {
      if (once) callbacks.delete(id);
      if (typeof fn === "function") fn(payload);
    });
    return id;
  }
  function unregisterCallback(id) {
    callbacks.delete(id);
  }
  function runCallback(id, payload) {
    const callback = callbacks.get(id);
    if (callback) callback(payload);
  }

  // Messages are handed to the handler strictly in index order; early ones wait for the gap
  // to fill, and the callback goes away once everything before `end` was delivered.
  class Channel {
    #next = 0;
    #held = new Map();
    #endAt = null;
    constructor(onmessage) {
      this.onmessage = typeof onmessage === "function" ? onmessage : () => {};
      this.id = transformCallback((data) => this.#receive(data));
    }
    #receive(data) {
      if (!data || typeof data.index !== "number") return;
      if (data.end === true) this.#endAt = data.index;
      else this.#held.set(data.index, data.message);
      while (this.#held.has(this.#next)) {
        const message = this.#held.get(this.#next);
        this.#held.delete(this.#next);
        this.#next += 1;
        try {
          this.onmessage(message);
        } catch (error) {
          console.error("[Bridge] channel handler failed", error);
        }
      }
      if (this.#endAt !== null && this.#next >= this.#endAt) unregisterCallback(this.id);
    }
    toJSON() {
      return "__CHANNEL__:" + this.id;
    }
  }

  const pending = new Map();
  let nextCall = 1;
  function invoke(cmd, args = {}) {
    return new Promise((resolve, reject) => {
      if (typeof cmd !== "string") return reject("the command name must be a text");
      const id = nextCall++;
      let text;
      try {
        text = JSON.stringify({ id, cmd, args: args === undefined ? {} : args, key: KEY });
      } catch (error) {
        return reject("the arguments of " + cmd + " cannot be sent: " + error);
      }
      if (text.length > MAX_REQUEST) return reject("the arguments of " + cmd + " are too large");
      pending.set(id, { resolve, reject });
      try {
        post(text);
      } catch (error) {
        pending.delete(id);
        reject(String(error));
      }
    });
  }
  function settle(id, ok, value) {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (ok) call.resolve(value);
    else call.reject(value);
  }

  const internals = Object.freeze({
    invoke,
    transformCallback,
    unregisterCallback,
    runCallback,
    Channel,
    __settle: settle,
    __callback: runCallback,
  });
  const define = (name, value) =>
    Object.defineProperty(window, name, { value, writable: false, configurable: false });
  define("__DOJOVA_INTERNALS__", internals);
  define("__DOJOVA__", Object.freeze({ invoke, transformCallback, Channel }));
})();)js";

// Replaces the first occurrence only and leaves the text unchanged when the placeholder is absent,
// so each placeholder must occur once in the template. The value is inserted without any escaping.
void replace(std::string& text, std::string_view what, std::string_view with) {
  const auto at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
}

}  // namespace

// The key lands inside a quoted JavaScript string, so it must not contain quotes, backslashes or
// line breaks; the hexadecimal key made by the bridge meets this.
std::string bridge_page_script(std::string_view frame_key, std::size_t max_request_bytes) {
  std::string script(kScript);
  replace(script, "@KEY@", frame_key);
  // The number is inserted as a bare literal: a limit of 8 * 1024 * 1024 yields "const MAX_REQUEST
  // = 8388608;". The bridge passes the same constant that it checks on arrival, so both ends work
  // from one figure.
  replace(script, "@MAX@", std::to_string(max_request_bytes));
  return script;
}

}  // namespace dojova::bridge
