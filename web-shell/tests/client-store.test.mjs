import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { FIXED_NOW, TEST_ORIGIN, fakeHostBridge, openClientPage, plain } from "./support/page.mjs";

const CALLBACK_KEY = "cvn:native-shell:pending-callback";
const SESSION_KEY = "cvn:native-shell:session";

async function desktopShell(options) {
  const host = fakeHostBridge(options);
  const page = await openClientPage({ url: `${TEST_ORIGIN}/boot`, hostBridge: host.bridge });
  return { ...page, ...host };
}

async function browser() {
  const page = await openClientPage({ url: `${TEST_ORIGIN}/boot` });
  return { ...page, storage: page.window.localStorage };
}

describe("secure-store wrappers in the desktop shell", () => {
  it("send the three commands with exactly their argument objects, keys unchanged", async () => {
    const { shell, calls, items } = await desktopShell();
    assert.equal(await shell.secureStoreSet("user token", "s3cret"), undefined);
    assert.equal(items.get("user token"), "s3cret");
    assert.equal(await shell.secureStoreGet("user token"), "s3cret");
    assert.equal(await shell.secureStoreRemove("user token"), undefined);
    assert.equal(await shell.secureStoreGet("user token"), null);
    assert.deepEqual(calls, [
      ["secure_store_set", { key: "user token", value: "s3cret" }],
      ["secure_store_get", { key: "user token" }],
      ["secure_store_remove", { key: "user token" }],
      ["secure_store_get", { key: "user token" }],
    ]);
  });

  it("keep an empty value apart from a missing one", async () => {
    const { shell } = await desktopShell();
    await shell.secureStoreSet("k", "");
    assert.equal(await shell.secureStoreGet("k"), "");
  });

  it("let the bridge refuse a number as the value, storing nothing", async () => {
    const { shell, items } = await desktopShell();
    await assert.rejects(
      shell.secureStoreSet("k", 5),
      (reason) =>
        reason === "invalid args `value` for command `secure_store_set`: invalid type: integer `5`, expected a string",
    );
    assert.equal(items.size, 0);
  });

  it("pass the bridge's rejection to the caller unchanged", async () => {
    const { shell } = await desktopShell({ refuse: true });
    for (const [call, command] of [
      [() => shell.secureStoreSet("k", "v"), "secure_store_set"],
      [() => shell.secureStoreGet("k"), "secure_store_get"],
      [() => shell.secureStoreRemove("k"), "secure_store_remove"],
    ]) {
      await assert.rejects(call(), (reason) => reason === `Command ${command} not allowed by ACL`);
    }
  });
});

describe("secure-store wrappers outside the desktop shell", () => {
  it("use local storage, storing a number as its text", async () => {
    const { shell, storage } = await browser();
    await shell.secureStoreSet("k", 5);
    assert.equal(storage.getItem("k"), "5");
    assert.equal(await shell.secureStoreGet("k"), "5");
    await shell.secureStoreRemove("k");
    assert.equal(storage.getItem("k"), null);
    assert.equal(await shell.secureStoreGet("k"), null);
  });

  it("pass an exception of local storage to the caller", async () => {
    // A page of an opaque origin has no local storage.
    const { shell } = await openClientPage({ url: "shell://localhost/index.html" });
    for (const call of [
      () => shell.secureStoreSet("k", "v"),
      () => shell.secureStoreGet("k"),
      () => shell.secureStoreRemove("k"),
    ]) {
      await assert.rejects(call(), { name: "SecurityError" });
    }
  });
});

describe("takePendingCallback", () => {
  it("gives null and removes nothing when nothing is stored", async () => {
    const { shell, calls } = await desktopShell();
    assert.equal(await shell.takePendingCallback(), null);
    assert.deepEqual(calls, [["secure_store_get", { key: CALLBACK_KEY }]]);
  });

  it("gives null and removes nothing for empty stored text", async () => {
    const { shell, storage } = await browser();
    storage.setItem(CALLBACK_KEY, "");
    assert.equal(await shell.takePendingCallback(), null);
    assert.equal(storage.getItem(CALLBACK_KEY), "");
  });

  it("takes a stored record once", async () => {
    const { shell, items, calls } = await desktopShell();
    const record = { rawUrl: "corva://cb", validation: { ok: true, source: "query" }, receivedAt: 1 };
    items.set(CALLBACK_KEY, JSON.stringify(record));
    assert.deepEqual(plain(await shell.takePendingCallback()), record);
    assert.equal(items.has(CALLBACK_KEY), false);
    assert.equal(await shell.takePendingCallback(), null);
    assert.deepEqual(
      calls.map(([command]) => command),
      ["secure_store_get", "secure_store_remove", "secure_store_get"],
    );
  });

  it("turns text that is not JSON into a raw record and removes it", async () => {
    const { shell, items } = await desktopShell();
    items.set(CALLBACK_KEY, "corva://not-json{");
    assert.deepEqual(plain(await shell.takePendingCallback()), {
      rawUrl: "corva://not-json{",
      validation: null,
      receivedAt: FIXED_NOW,
    });
    assert.equal(items.has(CALLBACK_KEY), false);
  });
});

describe("session snapshot", () => {
  for (const [name, snapshot] of [
    ["undefined", undefined],
    ["null", null],
    ["a string", "state"],
    ["a number", 42],
    ["false", false],
  ]) {
    it(`saving ${name} stores nothing`, async () => {
      const { shell, calls } = await desktopShell();
      assert.equal(await shell.saveSessionSnapshot(snapshot), undefined);
      assert.deepEqual(calls, []);
    });
  }

  for (const [name, snapshot] of [
    ["an object", { user: "ada", tabs: [1, 2] }],
    ["an array", ["a", { b: 1 }]],
  ]) {
    it(`saves ${name} as its JSON text and loads it back`, async () => {
      const { shell, items } = await desktopShell();
      await shell.saveSessionSnapshot(snapshot);
      assert.equal(items.get(SESSION_KEY), JSON.stringify(snapshot));
      assert.deepEqual(plain(await shell.loadSessionSnapshot()), snapshot);
    });
  }

  it("replaces the previous snapshot on save and removes it on clear", async () => {
    const { shell, storage } = await browser();
    await shell.saveSessionSnapshot({ n: 1 });
    await shell.saveSessionSnapshot({ n: 2 });
    assert.equal(storage.getItem(SESSION_KEY), '{"n":2}');
    await shell.clearSessionSnapshot();
    assert.equal(storage.getItem(SESSION_KEY), null);
    assert.equal(await shell.loadSessionSnapshot(), null);
  });

  it("loads null for empty text and for text that is not JSON, which stays stored", async () => {
    const { shell, storage } = await browser();
    storage.setItem(SESSION_KEY, "");
    assert.equal(await shell.loadSessionSnapshot(), null);
    storage.setItem(SESSION_KEY, "{broken");
    assert.equal(await shell.loadSessionSnapshot(), null);
    assert.equal(storage.getItem(SESSION_KEY), "{broken");
  });
});
