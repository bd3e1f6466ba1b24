import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { TEST_ORIGIN, USER_AGENTS, fakeCapacitor, fakeHostBridge, openClientPage } from "./support/page.mjs";

function marks(document) {
  const root = document.documentElement;
  const body = document.body;
  return {
    root: [root.classList.contains("native-shell"), root.getAttribute("data-native-platform")],
    body: body && [body.classList.contains("native-shell"), body.getAttribute("data-native-platform")],
    inset: body && body.style.getPropertyValue("--native-safe-fallback-top"),
  };
}

function marked(platform, inset) {
  return { root: [true, platform], body: [true, platform], inset };
}

const UNMARKED = { root: [false, null], body: [false, null], inset: "" };

describe("platform marks in a plain browser", () => {
  const cases = [
    ["iPhone, whose agent also names Mac OS X", USER_AGENTS.iphone, marked("ios", "16px")],
    ["iPad", USER_AGENTS.ipad, marked("ios", "16px")],
    ["iPod in capitals", USER_AGENTS.ipod, marked("ios", "16px")],
    ["Android", USER_AGENTS.android, marked("android", "20px")],
    ["Mac desktop", USER_AGENTS.mac, marked("desktop", "0px")],
    ["Linux browser", USER_AGENTS.linuxShell, marked("web", "0px")],
    ["Windows browser", USER_AGENTS.windows, marked("web", "0px")],
    ["no user agent", "", marked("web", "0px")],
  ];
  for (const [name, userAgent, expected] of cases) {
    it(`${name} with nativeShell=1`, async () => {
      const { document } = await openClientPage({ url: `${TEST_ORIGIN}/boot?nativeShell=1`, userAgent });
      assert.deepEqual(marks(document), expected);
    });
  }

  for (const query of [
    "",
    "?nativeShell=0",
    "?nativeShell=true",
    "?nativeShell=%201",
    "?nativeShell=",
    "?nativeShell=0&nativeShell=1",
  ]) {
    it(`leaves the document unmarked for "${query}"`, async () => {
      const { document } = await openClientPage({ url: `${TEST_ORIGIN}/boot${query}`, userAgent: USER_AGENTS.iphone });
      assert.deepEqual(marks(document), UNMARKED);
    });
  }

  it("marks the root element alone when the document has no body", async () => {
    const { document, warnings } = await openClientPage({
      url: `${TEST_ORIGIN}/boot?nativeShell=1`,
      body: false,
      userAgent: USER_AGENTS.android,
    });
    assert.deepEqual(marks(document), { root: [true, "android"], body: null, inset: null });
    assert.deepEqual(warnings, []);
  });
});

describe("platform marks in the desktop shell", () => {
  const cases = [
    ["Linux shell, whose agent names neither a Mac nor a phone", USER_AGENTS.linuxShell, marked("desktop", "0px")],
    ["Mac shell", USER_AGENTS.mac, marked("desktop", "0px")],
    ["phone agents still win", USER_AGENTS.android, marked("android", "20px")],
  ];
  for (const [name, userAgent, expected] of cases) {
    it(name, async () => {
      const { bridge } = fakeHostBridge();
      const { document } = await openClientPage({ url: "shell://localhost/index.html", hostBridge: bridge, userAgent });
      assert.deepEqual(marks(document), expected);
    });
  }

  it("takes a bridge declared as a global binding rather than a window property", async () => {
    const { bridge, calls } = fakeHostBridge();
    const { window } = await openClientPage({ url: `${TEST_ORIGIN}/boot`, userAgent: USER_AGENTS.linuxShell });
    window.hostBridgeForTest = bridge;
    const declaration = window.document.createElement("script");
    declaration.textContent = "const __HOST_BRIDGE__ = window.hostBridgeForTest;";
    window.document.head.append(declaration);
    assert.equal(Object.hasOwn(window, "__HOST_BRIDGE__"), false);
    assert.equal(window.cvnNativeShell.isDesktopHost(), true);
    await window.cvnNativeShell.secureStoreSet("k", "v");
    assert.deepEqual(calls, [["secure_store_set", { key: "k", value: "v" }]]);
  });
});

describe("platform marks in a Capacitor shell", () => {
  const cases = [
    ["its own platform name, lower-cased", { platform: "Android" }, USER_AGENTS.mac, marked("android", "20px")],
    ["a platform the client has no inset for", { platform: "Electron" }, USER_AGENTS.iphone, marked("electron", "0px")],
    ["an empty name falls back to the user agent", { platform: "" }, USER_AGENTS.iphone, marked("ios", "16px")],
    ["no name falls back to the user agent", { platform: null }, USER_AGENTS.android, marked("android", "20px")],
    ["no getPlatform falls back to the user agent", {}, USER_AGENTS.mac, marked("desktop", "0px")],
    [
      "a throwing getPlatform falls back to the user agent",
      {
        getPlatform: () => {
          throw new Error("bridge gone");
        },
      },
      USER_AGENTS.iphone,
      marked("ios", "16px"),
    ],
  ];
  for (const [name, options, userAgent, expected] of cases) {
    it(name, async () => {
      const { capacitor } = fakeCapacitor(options);
      const { document, warnings } = await openClientPage({ url: "capacitor://localhost/", capacitor, userAgent });
      assert.deepEqual(marks(document), expected);
      assert.deepEqual(warnings, []);
    });
  }
});

describe("host tests", () => {
  const cases = [
    ["nothing", {}, { isCapacitor: false, isDesktopHost: false }],
    ["a bridge with invoke", { hostBridge: { invoke: async () => null } }, { isCapacitor: false, isDesktopHost: true }],
    [
      "a bridge whose invoke is no function",
      { hostBridge: { invoke: "x" } },
      { isCapacitor: false, isDesktopHost: false },
    ],
    ["Capacitor with plugins", { capacitor: { Plugins: {} } }, { isCapacitor: true, isDesktopHost: false }],
    ["Capacitor without plugins", { capacitor: { Plugins: null } }, { isCapacitor: false, isDesktopHost: false }],
  ];
  for (const [name, hosts, expected] of cases) {
    it(name, async () => {
      const { shell } = await openClientPage(hosts);
      assert.deepEqual({ isCapacitor: shell.isCapacitor(), isDesktopHost: shell.isDesktopHost() }, expected);
    });
  }
});

describe("public object", () => {
  it("is the only global and holds its nine members in order", async () => {
    const { window, shell, globalsAdded } = await openClientPage();
    assert.deepEqual(globalsAdded, ["cvnNativeShell"]);
    assert.deepEqual(Object.keys(shell), [
      "isCapacitor",
      "isDesktopHost",
      "takePendingCallback",
      "saveSessionSnapshot",
      "loadSessionSnapshot",
      "clearSessionSnapshot",
      "secureStoreSet",
      "secureStoreGet",
      "secureStoreRemove",
    ]);
    for (const name of ["STORAGE_PREFIX", "CALLBACK_KEY", "SESSION_KEY", "API_ORIGIN", "init", "escapeHtml"]) {
      assert.equal(window.eval(`typeof ${name}`), "undefined", name);
    }
  });
});
