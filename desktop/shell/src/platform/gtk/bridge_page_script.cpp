/*
 * Builds the JavaScript bridge that pages use to call the host. The script is three fixed pieces
 * of text joined by two inserted values: the invoke key, as a string literal after kScriptHead,
 * and the message handler name, after kScriptBody. In the page, invoke posts each call as an array
 * over WebKit's message handler and tracks its promise through two random callback ids. It settles
 * the promise from the tagged reply string the host returns. All of this is exposed only as the
 * frozen, non-writable window.__HOST_BRIDGE__ object.
 */
#include "platform/gtk/bridge_page_script.h"

#include <nlohmann/json.hpp>

namespace corvane::gtk {
namespace {

// Everything the bridge uses is captured before page scripts run, so a page that replaces JSON,
// Promise, Map or the message channel later cannot observe a call's key.
constexpr std::string_view kScriptHead = R"JS((function () {
  "use strict";
  var KEY = )JS";

// Ends the KEY statement and captures the built-ins. findChannel's text stops at `handlers.` so
// that the handler name completes that property read. It stores the channel only once a
// postMessage function exists and returns true from then on.
constexpr std::string_view kScriptBody = R"JS(;
  var win = window;
  var apply = Reflect.apply;
  var defineProperty = Object.defineProperty;
  var freeze = Object.freeze;
  var fromEntries = Object.fromEntries;
  var objectEntries = Object.entries;
  var isArray = Array.isArray;
  var arrayFrom = Array.from;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var PromiseCtor = Promise;
  var promiseThen = Promise.prototype.then;
  var MapCtor = Map;
  var mapGet = Map.prototype.get;
  var mapSet = Map.prototype.set;
  var mapHas = Map.prototype.has;
  var mapDelete = Map.prototype.delete;
  var ArrayBufferCtor = ArrayBuffer;
  var isView = ArrayBuffer.isView;
  var Uint8ArrayCtor = Uint8Array;
  var Uint32ArrayCtor = Uint32Array;
  var uint8From = Uint8Array.from;
  var cryptoObject = win.crypto;
  var getRandomValues = cryptoObject.getRandomValues;
  var setIntervalFn = win.setInterval;
  var clearIntervalFn = win.clearInterval;
  var atobFn = win.atob;
  var btoaFn = win.btoa;
  var fromCharCode = String.fromCharCode;
  var charCodeAt = String.prototype.charCodeAt;
  var stringSlice = String.prototype.slice;
  var StringFn = String;
  var HeadersCtor = win.Headers;
  var headersForEach = HeadersCtor && HeadersCtor.prototype.forEach;
  var webkitNamespace = win.webkit;

  var channel = null;
  var post = null;
  function findChannel() {
    if (post) return true;
    var handlers = webkitNamespace && webkitNamespace.messageHandlers;
    var candidate = handlers && handlers.)JS";

// Callback ids are random 32-bit values, redrawn while they collide with a live one, and each
// settling callback drops its partner. An ArrayBuffer, typed-array view or plain array goes as
// kind b: base64 built in 32768-byte slices to bound fromCharCode's argument count. Anything else
// goes as kind j: JSON with Maps as objects, byte buffers as number arrays and undefined as null.
// Calls made before the channel exists, or behind queued ones, are flushed in order by a 50 ms
// poll. Reply tag R resolves with JSON, E rejects with JSON and B resolves with an ArrayBuffer;
// any other reply leaves the promise pending.
constexpr std::string_view kScriptTail = R"JS(;
    if (!candidate || typeof candidate.postMessage !== "function") return false;
    channel = candidate;
    post = candidate.postMessage;
    return true;
  }
  findChannel();

  var callbacks = new MapCtor();
  function randomId() {
    var cell = new Uint32ArrayCtor(1);
    apply(getRandomValues, cryptoObject, [cell]);
    return cell[0];
  }
  function transformCallback(callback, once) {
    var id = randomId();
    while (apply(mapHas, callbacks, [id])) id = randomId();
    apply(mapSet, callbacks, [id, { callback: callback, once: !!once }]);
    return id;
  }
  function unregisterCallback(id) {
    apply(mapDelete, callbacks, [id]);
  }
  function runCallback(id, data) {
    var entry = apply(mapGet, callbacks, [id]);
    if (!entry) return;
    if (entry.once) apply(mapDelete, callbacks, [id]);
    entry.callback(data);
  }

  function toBytes(value) {
    if (value instanceof ArrayBufferCtor) return new Uint8ArrayCtor(value);
    if (isView(value)) return new Uint8ArrayCtor(value.buffer, value.byteOffset, value.byteLength);
    return apply(uint8From, Uint8ArrayCtor, [value]);
  }
  function replacer(key, value) {
    if (value instanceof MapCtor) return fromEntries(value);
    if (value instanceof Uint8ArrayCtor) return apply(arrayFrom, null, [value]);
    if (value instanceof ArrayBufferCtor) return apply(arrayFrom, null, [new Uint8ArrayCtor(value)]);
    return value;
  }
  function headerList(headers) {
    var list = [];
    if (!headers) return list;
    if (HeadersCtor && headers instanceof HeadersCtor) {
      apply(headersForEach, headers, [function (value, name) { list[list.length] = [name, value]; }]);
    } else {
      var entries = isArray(headers) ? headers : objectEntries(headers);
      for (var i = 0; i < entries.length; i++) {
        list[list.length] = [StringFn(entries[i][0]), StringFn(entries[i][1])];
      }
    }
    return list;
  }
  // The script-message channel carries JSON-like values only, so raw bytes travel as base64.
  function base64FromBytes(bytes) {
    var binary = "";
    for (var i = 0; i < bytes.length; i += 32768) {
      binary += apply(fromCharCode, null, apply(arrayFrom, null, [bytes.subarray(i, i + 32768)]));
    }
    return btoaFn(binary);
  }
  function arrayBufferFromBase64(text) {
    var binary = atobFn(text);
    var bytes = new Uint8ArrayCtor(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = apply(charCodeAt, binary, [i]);
    return bytes.buffer;
  }
  function settle(reply, resolveId, rejectId) {
    if (typeof reply !== "string" || reply.length === 0) return;
    var tag = reply[0];
    var rest = apply(stringSlice, reply, [1]);
    if (tag === "R") runCallback(resolveId, parse(rest));
    else if (tag === "E") runCallback(rejectId, parse(rest));
    else if (tag === "B") runCallback(resolveId, arrayBufferFromBase64(rest));
  }
  function send(message, resolveId, rejectId) {
    var sent = apply(post, channel, [message]);
    apply(promiseThen, sent, [function (reply) { settle(reply, resolveId, rejectId); },
                              function () {}]);
  }

  var queue = [];
  var poller = 0;
  function flushQueue() {
    if (!findChannel()) return;
    apply(clearIntervalFn, win, [poller]);
    poller = 0;
    var pending = queue;
    queue = [];
    for (var i = 0; i < pending.length; i++) send(pending[i][0], pending[i][1], pending[i][2]);
  }

  function invoke(cmd, args, options) {
    if (args === undefined) args = {};
    return new PromiseCtor(function (resolve, reject) {
      var resolveId = transformCallback(function (value) {
        unregisterCallback(rejectId);
        resolve(value);
      }, true);
      var rejectId = transformCallback(function (error) {
        unregisterCallback(resolveId);
        reject(error);
      }, true);
      var kind;
      var body;
      var headers;
      try {
        headers = headerList(options && options.headers);
        if (args instanceof ArrayBufferCtor || isView(args) || isArray(args)) {
          kind = "b";
          body = base64FromBytes(toBytes(args));
        } else {
          kind = "j";
          body = stringify(args, replacer);
          if (body === undefined) body = "null";
        }
      } catch (error) {
        unregisterCallback(resolveId);
        unregisterCallback(rejectId);
        reject(StringFn(error && error.message ? error.message : error));
        return;
      }
      var message = [StringFn(cmd), KEY, resolveId, rejectId, headers, kind, body];
      if (findChannel() && queue.length === 0) {
        send(message, resolveId, rejectId);
      } else {
        queue[queue.length] = [message, resolveId, rejectId];
        if (!poller) poller = apply(setIntervalFn, win, [flushQueue, 50]);
      }
    });
  }

  defineProperty(win, "__HOST_BRIDGE__", {
    value: freeze({
      invoke: invoke,
      transformCallback: transformCallback,
      unregisterCallback: unregisterCallback,
      runCallback: runCallback
    }),
    enumerable: false,
    configurable: false,
    writable: false
  });
})();
)JS";

}  // namespace

// Concatenates the pieces in the order head, key, body, handler name, tail; where each piece
// breaks fixes where each inserted value lands in the script.
std::string make_bridge_page_script(std::string_view invoke_key) {
    std::string script;
    // The 64 spare bytes cover the key and the handler name; reserve only avoids regrowth, so
    // longer values still fit.
    script.reserve(kScriptHead.size() + kScriptBody.size() + kScriptTail.size() + 64);
    script += kScriptHead;
    // nlohmann::json dumps a string as a double-quoted, escaped literal, so a key abc makes the
    // script read var KEY = "abc";.
    script += nlohmann::json(std::string(invoke_key)).dump();
    script += kScriptBody;
    // The name is spliced in as a bare property name after `handlers.`, so it must be a valid
    // JavaScript identifier, as cvnBridge is.
    script += kBridgeMessageHandler;
    script += kScriptTail;
    return script;
}

}  // namespace corvane::gtk
