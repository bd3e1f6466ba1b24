import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { JSDOM } from "jsdom";

import {
  ORIGIN_PLACEHOLDER,
  TEST_ORIGIN,
  USER_AGENTS,
  fakeHostBridge,
  openBootstrapPage,
  rawTemplate,
  template,
} from "./support/page.mjs";

const PAGE = "shell://localhost/index.html";

function statusCode(document) {
  return document.querySelector("#bootstrapStatus code");
}

describe("bootstrap page template", () => {
  it("carries the application origin placeholder in its three places only", () => {
    assert.equal(rawTemplate("index.html").split(ORIGIN_PLACEHOLDER).length - 1, 3);
  });

  it("shows the application origin in the card and the initial status line", () => {
    const { document } = new JSDOM(template("index.html")).window;
    assert.equal(document.documentElement.lang, "en");
    assert.equal(document.title, "Corvane Shell Bootstrap");
    const codes = [...document.querySelectorAll("main.boot-card code")].map((code) => code.textContent);
    assert.deepEqual(codes, [TEST_ORIGIN, TEST_ORIGIN]);
    assert.equal(
      document.getElementById("bootstrapStatus").textContent,
      `Bootstrap ready. Redirect target: ${TEST_ORIGIN}`,
    );
  });

  it("loads the client deferred, before the inline script", () => {
    const { document } = new JSDOM(template("index.html")).window;
    const scripts = [...document.querySelectorAll("script")];
    assert.equal(scripts.length, 2);
    assert.equal(scripts[0].getAttribute("src"), "./native-shell-client.js");
    assert.equal(scripts[0].defer, true);
    assert.equal(scripts[1].hasAttribute("src"), false);
    assert.equal(scripts[1].defer, false);
    assert.equal(scripts[0].previousElementSibling.tagName, "MAIN");
  });
});

describe("hand-off address", () => {
  const cases = [
    ["no query", "", "/?nativeShell=1"],
    ["supplier target in capitals", "?target=SUPPLIER", "/supplier.html?nativeShell=1"],
    ["supplier target in mixed case", "?target=SuPpLiEr", "/supplier.html?nativeShell=1"],
    ["target with a trailing space", "?target=supplier%20", "/?nativeShell=1"],
    ["other target", "?target=suppliers", "/?nativeShell=1"],
    ["empty target", "?target=", "/?nativeShell=1"],
    ["empty platform left out", "?platform=&locale=de-CH", "/?nativeShell=1&locale=de-CH"],
    ["repeated platform copied once, first value", "?platform=ios&platform=android", "/?nativeShell=1&platform=ios"],
    [
      "parameters in fixed order whatever the page's order",
      "?callbackUrl=cb&locale=fr&target=supplier&platform=android",
      "/supplier.html?nativeShell=1&platform=android&locale=fr&callbackUrl=cb",
    ],
    [
      "callback address with reserved characters",
      "?callbackUrl=corva%3A%2F%2Fauth%2Fdone%3Fcode%3Da%26state%3Db",
      "/?nativeShell=1&callbackUrl=corva%3A%2F%2Fauth%2Fdone%3Fcode%3Da%26state%3Db",
    ],
    ["values in form encoding", "?locale=en%20US&platform=a%2Bb", "/?nativeShell=1&platform=a%2Bb&locale=en+US"],
    ["page's own nativeShell and others not copied", "?nativeShell=0&foo=bar&locale=it", "/?nativeShell=1&locale=it"],
  ];

  for (const [name, query, expectedPath] of cases) {
    it(name, async () => {
      const expected = `${TEST_ORIGIN}${expectedPath}`;
      const { document, clock, replaced } = await openBootstrapPage(`${PAGE}${query}`);
      assert.equal(
        document.getElementById("bootstrapStatus").textContent,
        `Bootstrap ready. Redirect target: ${expected}`,
      );
      assert.equal(statusCode(document).textContent, expected);
      assert.deepEqual(replaced, []);
      clock.fireAll();
      assert.deepEqual(replaced, [expected]);
    });
  }

  it("keeps a callback address intact inside its query value", async () => {
    const callback = "corva://auth/done?code=a&state=b=c";
    const { clock, replaced } = await openBootstrapPage(`${PAGE}?callbackUrl=${encodeURIComponent(callback)}`);
    clock.fireAll();
    assert.equal(new URL(replaced[0]).searchParams.get("callbackUrl"), callback);
  });
});

describe("hand-off timing and navigation", () => {
  it("replaces the location once, from a single 180 ms timer", async () => {
    const { clock, replaced } = await openBootstrapPage(PAGE);
    assert.deepEqual(
      clock.timers.map((timer) => timer.delay),
      [180],
    );
    assert.deepEqual(replaced, []);
    clock.fireAll();
    assert.deepEqual(replaced, [`${TEST_ORIGIN}/?nativeShell=1`]);
  });

  it("still hands over without a status paragraph", async () => {
    const html = template("index.html").replace(/<p class="status"[^\n]*<\/p>\n/, "");
    const { document, clock, replaced, pageErrors } = await openBootstrapPage(`${PAGE}?platform=ios`, { html });
    assert.equal(document.getElementById("bootstrapStatus"), null);
    clock.fireAll();
    assert.deepEqual(replaced, [`${TEST_ORIGIN}/?nativeShell=1&platform=ios`]);
    assert.deepEqual(pageErrors, []);
  });
});

describe("status line markup", () => {
  it("never lets the page's parameters add markup", async () => {
    const { document } = await openBootstrapPage(`${PAGE}?platform=<b>bold</b>&locale="><img src=x>`);
    const status = document.getElementById("bootstrapStatus");
    assert.deepEqual(
      [...status.children].map((child) => child.tagName),
      ["CODE"],
    );
    assert.equal(status.querySelector("code").children.length, 0);
  });

  it("writes every '<' of the address as text even if serialisation left one raw", async () => {
    // URL serialisation percent-encodes '<' itself; a serialiser that did not must still not inject.
    const { document, clock, replaced } = await openBootstrapPage(PAGE, {
      beforeScripts(window) {
        const NativeURL = window.URL;
        window.URL = class extends NativeURL {
          toString() {
            return `${super.toString()}#<i>x</i>`;
          }
        };
      },
    });
    const code = statusCode(document);
    assert.equal(code.children.length, 0);
    assert.equal(code.textContent, `${TEST_ORIGIN}/?nativeShell=1#<i>x</i>`);
    assert.match(code.innerHTML, /#&lt;i&gt;x&lt;\/i&gt;$/);
    clock.fireAll();
    assert.deepEqual(replaced, [`${TEST_ORIGIN}/?nativeShell=1#<i>x</i>`]);
  });
});

describe("page scope", () => {
  it("leaves no global name behind", async () => {
    const html = template("index.html");
    const withoutInlineScript = html.replace(/<script>[\s\S]*?<\/script>/, "");
    assert.notEqual(withoutInlineScript, html);
    const baseline = new JSDOM(withoutInlineScript, { url: PAGE, runScripts: "dangerously" }).window;
    const { window } = await openBootstrapPage(PAGE);
    const baselineNames = new Set(Object.getOwnPropertyNames(baseline));
    const added = Object.getOwnPropertyNames(window).filter((name) => !baselineNames.has(name));
    const installedByHarness = ["fetch"];
    assert.deepEqual(
      added.filter((name) => !installedByHarness.includes(name)),
      [],
    );
    for (const name of ["applicationOrigin", "handOff", "handOffAddress", "pageQuery", "readParameter", "target"]) {
      assert.equal(window.eval(`typeof ${name}`), "undefined", name);
    }
  });
});

describe("page and client together", () => {
  it("runs the deferred client after the inline script, in the desktop shell", async () => {
    const { bridge } = fakeHostBridge();
    const { window, document, clock, replaced, warnings } = await openBootstrapPage(PAGE, {
      serveClient: true,
      hostBridge: bridge,
      userAgent: USER_AGENTS.linuxShell,
    });
    assert.equal(typeof window.cvnNativeShell, "object");
    assert.equal(document.documentElement.dataset.nativePlatform, "desktop");
    assert.equal(statusCode(document).textContent, `${TEST_ORIGIN}/?nativeShell=1`);
    assert.deepEqual(warnings, []);
    clock.fireAll();
    assert.deepEqual(replaced, [`${TEST_ORIGIN}/?nativeShell=1`]);
  });
});
