(() => {
  "use strict";

  const APPLICATION_ORIGIN = "@CORVANE_APP_ORIGIN@";
  const STORAGE_PREFIX = "cvn:native-shell:";
  const CALLBACK_KEY = `${STORAGE_PREFIX}pending-callback`;
  const SESSION_KEY = `${STORAGE_PREFIX}session`;
  // Served over http(s) the page asks its own server; under the shell's local scheme there is no
  // server of its own, so it asks the application origin.
  const API_ORIGIN = /^https?:$/i.test(window.location.protocol)
    ? window.location.origin
    : APPLICATION_ORIGIN;
  const CALLBACK_EVENT = "cvn:native-callback";
  const INIT_FAILURE_SUMMARY = "native shell init failed";

  function isCapacitor() {
    return Boolean(window.Capacitor && window.Capacitor.Plugins);
  }

  function isDesktopHost() {
    // The host may declare its bridge as a global binding rather than a window property.
    return (
      typeof __HOST_BRIDGE__ !== "undefined" &&
      __HOST_BRIDGE__ !== null &&
      typeof __HOST_BRIDGE__.invoke === "function"
    );
  }

  function pageAddress() {
    try {
      return new URL(window.location.href);
    } catch {
      return null;
    }
  }

  function pageParameter(name) {
    const address = pageAddress();
    return address ? address.searchParams.get(name) : null;
  }

  function isNativeShellRuntime() {
    return isCapacitor() || isDesktopHost() || pageParameter("nativeShell") === "1";
  }

  function capacitorPlatform() {
    try {
      const capacitor = window.Capacitor;
      if (typeof capacitor.getPlatform !== "function") {
        return "";
      }
      return String(capacitor.getPlatform() ?? "").toLowerCase();
    } catch {
      // A broken probe is no reason to leave the page unmarked: the user agent still tells.
      return "";
    }
  }

  function detectNativePlatform() {
    if (isCapacitor()) {
      const platform = capacitorPlatform();
      if (platform !== "") {
        return platform;
      }
    }
    const userAgent = String((window.navigator && window.navigator.userAgent) || "").toLowerCase();
    if (["iphone", "ipad", "ipod"].some((name) => userAgent.includes(name))) {
      return "ios";
    }
    if (userAgent.includes("android")) {
      return "android";
    }
    // The desktop shell also runs where the user agent names no Mac (Linux), so its bridge counts.
    if (isDesktopHost() || userAgent.includes("macintosh") || userAgent.includes("mac os x")) {
      return "desktop";
    }
    return "web";
  }

  function safeFallbackTop(platform) {
    if (platform === "android") {
      return "20px";
    }
    if (platform === "ios") {
      return "16px";
    }
    return "0px";
  }

  function markNativeShell(element, platform) {
    element.classList.add("native-shell");
    element.setAttribute("data-native-platform", platform);
  }

  function applyNativeShellViewportState() {
    if (!isNativeShellRuntime()) {
      return;
    }
    const platform = detectNativePlatform();
    markNativeShell(document.documentElement, platform);
    const body = document.body;
    if (!body) {
      return;
    }
    markNativeShell(body, platform);
    body.style.setProperty("--native-safe-fallback-top", safeFallbackTop(platform));
  }

  async function hostInvoke(command, args) {
    if (!isDesktopHost()) {
      return null;
    }
    return __HOST_BRIDGE__.invoke(command, args);
  }

  async function secureStoreSet(key, value) {
    if (isDesktopHost()) {
      await hostInvoke("secure_store_set", { key, value });
      return;
    }
    window.localStorage.setItem(key, value);
  }

  async function secureStoreGet(key) {
    if (isDesktopHost()) {
      return hostInvoke("secure_store_get", { key });
    }
    return window.localStorage.getItem(key);
  }

  async function secureStoreRemove(key) {
    if (isDesktopHost()) {
      await hostInvoke("secure_store_remove", { key });
      return;
    }
    window.localStorage.removeItem(key);
  }

  function isMissingText(text) {
    return text === null || text === undefined || text === "";
  }

  async function storePendingCallback(rawUrl, validation) {
    const record = { rawUrl, validation: validation ?? null, receivedAt: Date.now() };
    await secureStoreSet(CALLBACK_KEY, JSON.stringify(record));
    window.dispatchEvent(new CustomEvent(CALLBACK_EVENT, { detail: record }));
    return record;
  }

  async function takePendingCallback() {
    const stored = await secureStoreGet(CALLBACK_KEY);
    if (isMissingText(stored)) {
      return null;
    }
    // Removed before parsing, so that an unreadable record cannot be taken twice.
    await secureStoreRemove(CALLBACK_KEY);
    try {
      return JSON.parse(stored);
    } catch {
      return { rawUrl: stored, validation: null, receivedAt: Date.now() };
    }
  }

  async function saveSessionSnapshot(snapshot) {
    if (!snapshot || typeof snapshot !== "object") {
      return;
    }
    await secureStoreSet(SESSION_KEY, JSON.stringify(snapshot));
  }

  async function loadSessionSnapshot() {
    const stored = await secureStoreGet(SESSION_KEY);
    if (isMissingText(stored)) {
      return null;
    }
    try {
      return JSON.parse(stored);
    } catch {
      return null;
    }
  }

  async function clearSessionSnapshot() {
    await secureStoreRemove(SESSION_KEY);
  }

  // The bridge rejects with plain strings, other failures carry a message member.
  function failureMessage(failure) {
    if (typeof failure === "string") {
      return failure;
    }
    if (failure && typeof failure.message === "string") {
      return failure.message;
    }
    return "";
  }

  async function validateRuntimeCallback(callbackUrl) {
    if (!callbackUrl) {
      return { ok: false, error: "Missing callback URL" };
    }
    try {
      const address = `${API_ORIGIN}/api/runtime-callback?callbackUrl=${encodeURIComponent(callbackUrl)}`;
      const response = await fetch(address, { method: "GET", credentials: "same-origin" });
      return await response.json();
    } catch (failure) {
      return { ok: false, error: failureMessage(failure) || "Runtime callback validation failed" };
    }
  }

  function withSource(validation, source) {
    const members = validation !== null && typeof validation === "object" && !Array.isArray(validation)
      ? validation
      : {};
    return { ...members, source };
  }

  function dropCallbackFromPageAddress(callbackUrl) {
    const address = pageAddress();
    if (!address || address.searchParams.get("callbackUrl") !== callbackUrl) {
      return;
    }
    address.searchParams.delete("callbackUrl");
    const query = address.searchParams.toString();
    window.history.replaceState(null, "", `${address.pathname}${query ? `?${query}` : ""}${address.hash}`);
  }

  async function handleCallbackUrl(callbackUrl, source) {
    if (!callbackUrl) {
      return null;
    }
    const validation = await validateRuntimeCallback(callbackUrl);
    const record = await storePendingCallback(callbackUrl, withSource(validation, source));
    dropCallbackFromPageAddress(callbackUrl);
    return record;
  }

  async function wireCapacitorAppCallbacks() {
    if (!isCapacitor()) {
      return;
    }
    const app = window.Capacitor.Plugins.App;
    if (!app || typeof app.addListener !== "function") {
      return;
    }
    if (typeof app.getLaunchUrl === "function") {
      try {
        const launch = await app.getLaunchUrl();
        if (launch && launch.url) {
          await handleCallbackUrl(launch.url, "launch");
        }
      } catch {
        // The launch address is only probed; its failure must not keep later app-URL-open events away.
      }
    }
    await app.addListener("appUrlOpen", async (event) => {
      if (event && event.url) {
        await handleCallbackUrl(event.url, "appUrlOpen");
      }
    });
  }

  async function init() {
    applyNativeShellViewportState();
    const callbackUrl = pageParameter("callbackUrl") || "";
    if (callbackUrl !== "") {
      await handleCallbackUrl(callbackUrl, "query");
    }
    await wireCapacitorAppCallbacks();
  }

  function escapeHtml(value) {
    return String(value || "")
      .replace(/&/g, "&amp;")
      .replace(/</g, "&lt;")
      .replace(/>/g, "&gt;")
      .replace(/"/g, "&quot;");
  }

  function reportInitFailure(failure) {
    const summary = failureMessage(failure) || INIT_FAILURE_SUMMARY;
    console.warn("cvn native shell init failed:", summary);
    const status = document.getElementById("bootstrapStatus");
    if (status) {
      status.innerHTML = `Native shell warning: <code>${escapeHtml(summary)}</code>`;
    }
  }

  window.cvnNativeShell = {
    isCapacitor,
    isDesktopHost,
    takePendingCallback,
    saveSessionSnapshot,
    loadSessionSnapshot,
    clearSessionSnapshot,
    secureStoreSet,
    secureStoreGet,
    secureStoreRemove,
  };

  init().catch(reportInitFailure);
})();
