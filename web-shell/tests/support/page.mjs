import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { JSDOM, ResourceLoader, VirtualConsole } from "jsdom";

const require = createRequire(import.meta.url);
// jsdom cannot leave a document, and Location's methods are unforgeable own properties of the
// wrapper, so the hand-off is observed on the object behind the wrapper.
const { implForWrapper } = require("jsdom/lib/jsdom/living/generated/utils.js");

export const TEST_ORIGIN = "https://app.corva.test";
export const ORIGIN_PLACEHOLDER = "@CORVANE_APP_ORIGIN@";
export const FIXED_NOW = 1_700_000_000_000;

export const USER_AGENTS = {
  iphone:
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1",
  ipad: "Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148",
  ipod: "Mozilla/5.0 (IPOD TOUCH; CPU iPhone OS 12_0 like Mac OS X) AppleWebKit/605.1.15",
  android:
    "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36",
  mac: "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Safari/605.1.15",
  linuxShell: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15",
  windows:
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Safari/537.36",
};

const webShellDir = new URL("../../", import.meta.url);

export function rawTemplate(name) {
  return readFileSync(new URL(name, webShellDir), "utf8");
}

export function template(name) {
  return rawTemplate(name).replaceAll(ORIGIN_PLACEHOLDER, TEST_ORIGIN);
}

/** Lets every promise chain of the page run to its end; the fakes settle without timers. */
export function settle() {
  return new Promise((resolve) => setImmediate(() => setImmediate(resolve)));
}

/** Values made inside the page carry its realm's prototypes; compare them as plain data. */
export function plain(value) {
  return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

/** A stand-in for window.setTimeout that only records what it was asked to run. */
export function installFakeTimers(window) {
  const timers = [];
  window.setTimeout = (callback, delay) => {
    timers.push({ callback, delay });
    return timers.length;
  };
  return {
    timers,
    fireAll() {
      for (const timer of timers.splice(0)) timer.callback();
    },
  };
}

export function spyOnLocationReplace(window) {
  const replaced = [];
  implForWrapper(window.location).replace = (url) => replaced.push(url);
  return replaced;
}

function describeJson(value) {
  if (value === null) return "null";
  if (typeof value === "boolean") return `boolean \`${value}\``;
  if (typeof value === "number") return `${Number.isInteger(value) ? "integer" : "floating point"} \`${value}\``;
  return Array.isArray(value) ? "sequence" : "map";
}

/**
 * A host bridge holding its items in memory, with the secure-store commands' argument checks.
 * `refuse` answers every call the way the bridge answers a remote page.
 */
export function fakeHostBridge({ refuse = false, rejectWith } = {}) {
  const items = new Map();
  const calls = [];

  function readText(command, args, name) {
    const body = args !== null && typeof args === "object" && !Array.isArray(args) ? args : {};
    const prefix = `invalid args \`${name}\` for command \`${command}\`: `;
    if (!(name in body)) throw `${prefix}command ${command} missing required key ${name}`;
    if (typeof body[name] !== "string") throw `${prefix}invalid type: ${describeJson(body[name])}, expected a string`;
    return body[name];
  }

  const commands = {
    secure_store_set(args) {
      const key = readText("secure_store_set", args, "key");
      items.set(key, readText("secure_store_set", args, "value"));
      return null;
    },
    secure_store_get(args) {
      const key = readText("secure_store_get", args, "key");
      return items.has(key) ? items.get(key) : null;
    },
    secure_store_remove(args) {
      items.delete(readText("secure_store_remove", args, "key"));
      return null;
    },
  };

  const bridge = {
    invoke(command, args) {
      calls.push([command, plain(args)]);
      if (rejectWith !== undefined) return Promise.reject(rejectWith);
      if (refuse) return Promise.reject(`Command ${command} not allowed by ACL`);
      const handler = commands[command];
      if (!handler) return Promise.reject(`Command ${command} not found`);
      try {
        return Promise.resolve(handler(plain(args)));
      } catch (reason) {
        return Promise.reject(reason);
      }
    },
  };
  return { bridge, items, calls };
}

/** A fetch that answers every request with the given status and body text, and records requests. */
export function fakeFetch(respond = () => ({ status: 200, body: '{"ok":true}' })) {
  const requests = [];
  const fetch = async (url, init) => {
    requests.push({ url, init: plain(init) });
    const { status, body } = await respond(url);
    return { status, ok: status >= 200 && status < 300, json: async () => JSON.parse(body) };
  };
  return { fetch, requests };
}

/** Capacitor with an App plugin; the registered listeners can be fired by the test. */
export function fakeCapacitor({ platform, getPlatform, launchUrl, getLaunchUrl, app } = {}) {
  const listeners = [];
  const appPlugin =
    app !== undefined
      ? app
      : {
          getLaunchUrl: getLaunchUrl ?? (async () => (launchUrl === undefined ? undefined : { url: launchUrl })),
          addListener: async (event, listener) => {
            listeners.push({ event, listener });
            return { remove: async () => {} };
          },
        };
  const capacitor = { Plugins: appPlugin === null ? {} : { App: appPlugin } };
  if (getPlatform) capacitor.getPlatform = getPlatform;
  else if (platform !== undefined) capacitor.getPlatform = () => platform;
  return { capacitor, listeners };
}

function recordingConsole() {
  const virtualConsole = new VirtualConsole();
  const warnings = [];
  const pageErrors = [];
  virtualConsole.on("warn", (...args) => warnings.push(args));
  virtualConsole.on("jsdomError", (error) => pageErrors.push(error));
  return { virtualConsole, warnings, pageErrors };
}

function installPageFakes(window, { userAgent, hostBridge, capacitor, fetch, now }) {
  if (userAgent !== undefined) {
    Object.defineProperty(window.navigator, "userAgent", { value: userAgent, configurable: true });
  }
  if (hostBridge) window.__HOST_BRIDGE__ = hostBridge;
  if (capacitor) window.Capacitor = capacitor;
  if (fetch) window.fetch = fetch;
  window.Date.now = () => now;
}

/**
 * Runs the client script, the way the bootstrap page runs it once parsing is done, in a page
 * at `url` with the given fakes, and waits until its initialisation has settled.
 */
export async function openClientPage({
  url = `${TEST_ORIGIN}/boot`,
  userAgent = USER_AGENTS.windows,
  hostBridge,
  capacitor,
  fetch = fakeFetch().fetch,
  now = FIXED_NOW,
  statusParagraph = true,
  body = true,
} = {}) {
  const { virtualConsole, warnings, pageErrors } = recordingConsole();
  const status = statusParagraph ? '<p class="status" id="bootstrapStatus">Bootstrap ready.</p>' : "";
  const events = [];
  const dom = new JSDOM(`<!doctype html><html><head></head><body>${status}</body></html>`, {
    url,
    runScripts: "dangerously",
    virtualConsole,
    beforeParse(window) {
      installPageFakes(window, { userAgent, hostBridge, capacitor, fetch, now });
      window.addEventListener("cvn:native-callback", (event) => events.push(event));
    },
  });
  const { window } = dom;
  if (!body) window.document.body.remove();
  const globalsBefore = new Set(Object.getOwnPropertyNames(window));
  window.eval(template("native-shell-client.js"));
  const globalsAdded = Object.getOwnPropertyNames(window).filter((name) => !globalsBefore.has(name));
  await settle();
  return {
    window,
    document: window.document,
    shell: window.cvnNativeShell,
    events,
    warnings,
    pageErrors,
    globalsAdded,
  };
}

/**
 * Loads the bootstrap page at `url` with its inline script running during parsing, timers held
 * and the hand-off recorded. `serveClient` also serves the client script to the deferred tag.
 */
export async function openBootstrapPage(
  url,
  { html = template("index.html"), serveClient = false, hostBridge, userAgent, beforeScripts } = {},
) {
  const { virtualConsole, warnings, pageErrors } = recordingConsole();
  let clock;
  let replaced;
  class ClientLoader extends ResourceLoader {
    fetch(resourceUrl) {
      if (new URL(resourceUrl).pathname === "/native-shell-client.js") {
        return Promise.resolve(Buffer.from(template("native-shell-client.js")));
      }
      return Promise.reject(new Error(`unexpected resource ${resourceUrl}`));
    }
  }
  const dom = new JSDOM(html, {
    url,
    runScripts: "dangerously",
    virtualConsole,
    ...(serveClient ? { resources: new ClientLoader() } : {}),
    beforeParse(window) {
      clock = installFakeTimers(window);
      replaced = spyOnLocationReplace(window);
      installPageFakes(window, { userAgent, hostBridge, fetch: fakeFetch().fetch, now: FIXED_NOW });
      if (beforeScripts) beforeScripts(window);
    },
  });
  const { window } = dom;
  if (serveClient) {
    await new Promise((resolve) => window.addEventListener("load", resolve));
    await settle();
  }
  return { window, document: window.document, clock, replaced, warnings, pageErrors };
}
