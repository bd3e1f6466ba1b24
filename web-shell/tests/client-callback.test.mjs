import assert from "node:assert/strict";
import { describe, it } from "node:test";

import {
  FIXED_NOW,
  TEST_ORIGIN,
  fakeCapacitor,
  fakeFetch,
  fakeHostBridge,
  openClientPage,
  plain,
  settle,
} from "./support/page.mjs";

const CALLBACK_KEY = "cvn:native-shell:pending-callback";
const CALLBACK = "corva://auth/done?code=a b&state=ü#frag'()*!~";
const ENCODED_CALLBACK = "corva%3A%2F%2Fauth%2Fdone%3Fcode%3Da%20b%26state%3D%C3%BC%23frag'()*!~";

function answering(status, body) {
  return fakeFetch(() => ({ status, body }));
}

function pageWithCallback(base, callbackUrl = CALLBACK) {
  return `${base}?callbackUrl=${encodeURIComponent(callbackUrl)}`;
}

describe("validation request", () => {
  const cases = [
    ["an https page asks its own origin", "https://pages.corva.test/boot", "https://pages.corva.test"],
    ["an http page asks its own origin", "http://127.0.0.1:8080/boot", "http://127.0.0.1:8080"],
    ["the shell's local page asks the application origin", "shell://localhost/index.html", TEST_ORIGIN],
  ];
  for (const [name, page, apiOrigin] of cases) {
    it(name, async () => {
      const { fetch, requests } = answering(200, '{"ok":true}');
      await openClientPage({ url: pageWithCallback(page), fetch, hostBridge: fakeHostBridge().bridge });
      assert.deepEqual(requests, [
        {
          url: `${apiOrigin}/api/runtime-callback?callbackUrl=${ENCODED_CALLBACK}`,
          init: { method: "GET", credentials: "same-origin" },
        },
      ]);
    });
  }

  it("is not sent, and nothing is stored, for an empty query callback address", async () => {
    const { fetch, requests } = answering(200, "{}");
    const { events, window } = await openClientPage({ url: `${TEST_ORIGIN}/boot?callbackUrl=&x=1`, fetch });
    assert.deepEqual(requests, []);
    assert.deepEqual(events, []);
    assert.equal(window.localStorage.getItem(CALLBACK_KEY), null);
    assert.equal(window.location.search, "?callbackUrl=&x=1");
  });
});

describe("stored validation result", () => {
  const syntaxErrorOf = (text) => {
    try {
      JSON.parse(text);
    } catch (error) {
      return error.message;
    }
    throw new Error("expected invalid JSON");
  };
  const rejecting = (error) => ({ fetch: async () => Promise.reject(error), requests: [] });
  const cases = [
    [
      "a success answer, source appended",
      answering(200, '{"ok":true,"workspace":"w1"}'),
      { ok: true, workspace: "w1", source: "query" },
    ],
    [
      "a JSON answer with status 500 is the result",
      answering(500, '{"ok":false,"error":"expired"}'),
      { ok: false, error: "expired", source: "query" },
    ],
    [
      "an answer's own source keeps its place",
      answering(200, '{"ok":true,"source":"server","n":1}'),
      { ok: true, source: "query", n: 1 },
    ],
    ["a bare number leaves source alone", answering(200, "7"), { source: "query" }],
    ["a bare string leaves source alone", answering(200, '"yes"'), { source: "query" }],
    ["null leaves source alone", answering(200, "null"), { source: "query" }],
    [
      "a body that is not JSON",
      answering(502, "<html>bad gateway"),
      { ok: false, error: syntaxErrorOf("<html>bad gateway"), source: "query" },
    ],
    [
      "a failed request",
      rejecting(new TypeError("Failed to fetch")),
      { ok: false, error: "Failed to fetch", source: "query" },
    ],
    [
      "a failure without a message",
      rejecting(new Error("")),
      { ok: false, error: "Runtime callback validation failed", source: "query" },
    ],
  ];
  for (const [name, { fetch }, validation] of cases) {
    it(name, async () => {
      const { bridge, items } = fakeHostBridge();
      const { events, warnings } = await openClientPage({
        url: pageWithCallback(`${TEST_ORIGIN}/boot`),
        fetch,
        hostBridge: bridge,
      });
      const stored = items.get(CALLBACK_KEY);
      assert.equal(stored, JSON.stringify({ rawUrl: CALLBACK, validation, receivedAt: FIXED_NOW }));
      assert.equal(events.length, 1);
      assert.deepEqual(warnings, []);
    });
  }
});

describe("query callback handling", () => {
  it("stores the record in member order, then announces it on the window", async () => {
    const { bridge, items, calls } = fakeHostBridge();
    const { events, window } = await openClientPage({
      url: pageWithCallback(`${TEST_ORIGIN}/boot`, "corva://x"),
      fetch: answering(200, '{"ok":true}').fetch,
      hostBridge: bridge,
    });
    const text = '{"rawUrl":"corva://x","validation":{"ok":true,"source":"query"},"receivedAt":1700000000000}';
    assert.equal(items.get(CALLBACK_KEY), text);
    assert.deepEqual(calls, [["secure_store_set", { key: CALLBACK_KEY, value: text }]]);
    assert.equal(events.length, 1);
    const [event] = events;
    assert.equal(event.type, "cvn:native-callback");
    assert.equal(event.target, window);
    assert.equal(event.bubbles, false);
    assert.equal(event.cancelable, false);
    assert.equal(JSON.stringify(event.detail), text);
  });

  const addressCases = [
    ["keeps other parameters and the fragment", "?a=1&callbackUrl=CB&b=two%20words#part", "/boot?a=1&b=two+words#part"],
    ["drops the '?' with the only parameter", "?callbackUrl=CB", "/boot"],
    ["drops the '?' and keeps the fragment", "?callbackUrl=CB#part", "/boot#part"],
    ["removes every callbackUrl parameter", "?callbackUrl=CB&x=1&callbackUrl=other", "/boot?x=1"],
  ];
  for (const [name, query, expected] of addressCases) {
    it(`rewrites the page address: ${name}`, async () => {
      const { window, events } = await openClientPage({ url: `${TEST_ORIGIN}/boot${query}` });
      assert.equal(events[0].detail.rawUrl, "CB");
      assert.equal(window.location.href, `${TEST_ORIGIN}${expected}`);
      assert.equal(window.history.length, 1);
    });
  }

  it("keeps working while initialisation still waits for the server", async () => {
    const pendingFetch = () => new Promise(() => {});
    const { shell, events, window } = await openClientPage({
      url: pageWithCallback(`${TEST_ORIGIN}/boot`),
      fetch: pendingFetch,
    });
    await shell.saveSessionSnapshot({ open: true });
    assert.deepEqual(plain(await shell.loadSessionSnapshot()), { open: true });
    assert.deepEqual(events, []);
    assert.equal(new URL(window.location.href).searchParams.get("callbackUrl"), CALLBACK);
  });
});

describe("initialisation failure", () => {
  const page = pageWithCallback("shell://localhost/index.html", "corva://x");

  it("reports a refused secure store in the console and the status paragraph, without an event", async () => {
    const { bridge, items } = fakeHostBridge({ refuse: true });
    const { shell, events, warnings, document } = await openClientPage({ url: page, hostBridge: bridge });
    const refusal = "Command secure_store_set not allowed by ACL";
    assert.deepEqual(warnings, [["cvn native shell init failed:", refusal]]);
    assert.equal(document.getElementById("bootstrapStatus").innerHTML, `Native shell warning: <code>${refusal}</code>`);
    assert.deepEqual(events, []);
    assert.equal(items.size, 0);
    await assert.rejects(
      shell.secureStoreGet("k"),
      (reason) => reason === "Command secure_store_get not allowed by ACL",
    );
  });

  it("shows a message holding markup as text, apostrophes unchanged", async () => {
    const message = `<img src=x onerror="alert(1)"> can't & won't`;
    const { bridge } = fakeHostBridge({ rejectWith: new Error(message) });
    const { document, warnings } = await openClientPage({ url: page, hostBridge: bridge });
    const status = document.getElementById("bootstrapStatus");
    assert.deepEqual(
      [...status.querySelectorAll("*")].map((element) => element.tagName),
      ["CODE"],
    );
    assert.equal(status.textContent, `Native shell warning: ${message}`);
    assert.deepEqual(warnings, [["cvn native shell init failed:", message]]);
  });

  const summaryCases = [
    ["an error's message", new Error("disk full"), "disk full"],
    ["an error without a message", new Error(""), "native shell init failed"],
    ["an object without a message", {}, "native shell init failed"],
    ["an empty string", "", "native shell init failed"],
  ];
  for (const [name, reason, summary] of summaryCases) {
    it(`summarises ${name}`, async () => {
      const { bridge } = fakeHostBridge({ rejectWith: reason });
      const { warnings, document } = await openClientPage({ url: page, hostBridge: bridge });
      assert.deepEqual(warnings, [["cvn native shell init failed:", summary]]);
      assert.equal(document.querySelector("#bootstrapStatus code").textContent, summary);
    });
  }

  it("only warns in the console when the page has no status paragraph", async () => {
    const { bridge } = fakeHostBridge({ refuse: true });
    const { warnings, pageErrors } = await openClientPage({ url: page, hostBridge: bridge, statusParagraph: false });
    assert.equal(warnings.length, 1);
    assert.deepEqual(pageErrors, []);
  });
});

describe("Capacitor app callbacks", () => {
  const page = "capacitor://localhost/";
  // Capacitor pages here are served from an opaque origin, where local storage is missing;
  // storing then fails, which the launch probe must swallow.
  const storingPage = `${TEST_ORIGIN}/app`;

  it("handles the launch address, then registers for app-URL-open events", async () => {
    const { capacitor, listeners } = fakeCapacitor({ platform: "ios", launchUrl: "corva://launch" });
    const { events, window } = await openClientPage({ url: storingPage, capacitor });
    assert.deepEqual(
      events.map((event) => [event.detail.rawUrl, event.detail.validation.source]),
      [["corva://launch", "launch"]],
    );
    assert.deepEqual(
      listeners.map((entry) => entry.event),
      ["appUrlOpen"],
    );

    await listeners[0].listener({ url: "corva://opened" });
    await listeners[0].listener({ url: "" });
    await listeners[0].listener({});
    assert.deepEqual(
      events.map((event) => event.detail.validation.source),
      ["launch", "appUrlOpen"],
    );
    assert.equal(JSON.parse(window.localStorage.getItem(CALLBACK_KEY)).rawUrl, "corva://opened");
  });

  it("does nothing for an empty launch address", async () => {
    const { fetch, requests } = fakeFetch();
    const { capacitor, listeners } = fakeCapacitor({ launchUrl: "" });
    const { events } = await openClientPage({ url: storingPage, capacitor, fetch });
    assert.deepEqual(requests, []);
    assert.deepEqual(events, []);
    assert.equal(listeners.length, 1);
  });

  it("swallows a failing launch probe and a failing launch handling", async () => {
    for (const options of [
      { getLaunchUrl: async () => Promise.reject(new Error("no launch")) },
      { launchUrl: "corva://launch" },
    ]) {
      const { capacitor, listeners } = fakeCapacitor(options);
      const { warnings, events } = await openClientPage({ url: page, capacitor });
      assert.deepEqual(warnings, []);
      assert.deepEqual(events, []);
      assert.equal(listeners.length, 1);
    }
  });

  it("leaves a failure of app-URL-open handling to the caller of the listener", async () => {
    const { capacitor, listeners } = fakeCapacitor({});
    await openClientPage({ url: page, capacitor });
    await assert.rejects(listeners[0].listener({ url: "corva://opened" }), { name: "SecurityError" });
  });

  it("touches the page address only for the query's own callback address", async () => {
    const { capacitor, listeners } = fakeCapacitor({});
    const { window } = await openClientPage({ url: storingPage, capacitor });
    window.history.replaceState(null, "", "/app?callbackUrl=corva%3A%2F%2Fq&keep=1#f");
    await listeners[0].listener({ url: "corva://other" });
    assert.equal(window.location.href, `${TEST_ORIGIN}/app?callbackUrl=corva%3A%2F%2Fq&keep=1#f`);
    await listeners[0].listener({ url: "corva://q" });
    assert.equal(window.location.href, `${TEST_ORIGIN}/app?keep=1#f`);
  });

  it("keeps the last of two callbacks handled close together", async () => {
    const { capacitor, listeners } = fakeCapacitor({});
    const { window } = await openClientPage({ url: storingPage, capacitor });
    await Promise.all([
      listeners[0].listener({ url: "corva://first" }),
      listeners[0].listener({ url: "corva://second" }),
    ]);
    assert.equal(JSON.parse(window.localStorage.getItem(CALLBACK_KEY)).rawUrl, "corva://second");
  });

  const skipCases = [
    ["no App plugin", { app: null }],
    ["an App plugin without addListener", { app: { getLaunchUrl: async () => ({ url: "corva://launch" }) } }],
  ];
  for (const [name, options] of skipCases) {
    it(`does nothing with ${name}`, async () => {
      const { fetch, requests } = fakeFetch();
      const { capacitor } = fakeCapacitor(options);
      const { events, warnings } = await openClientPage({ url: storingPage, capacitor, fetch });
      await settle();
      assert.deepEqual(requests, []);
      assert.deepEqual(events, []);
      assert.deepEqual(warnings, []);
    });
  }
});
