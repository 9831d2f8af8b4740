// Runs inside the game's module, before main(): the data folder on IndexedDB, the
// console as the game's output, and sound that starts with the player's first touch.
// The page (site/index.html) may set Module.hrNotSaved, hrUnsupported and hrFirstFrame.

// /data is an in-memory folder mirrored to IndexedDB: loaded here before the game starts,
// written back after every saved value (the game asks) and when the page is hidden.
Module.hrStorage = { ok: false, reason: "not mounted" };
Module.hrSyncs = 0; // completed write-backs, for the tests
(function () {
  let syncing = false;
  let again = false;
  let failed = false;
  function notSaved(why) {
    if (failed) return;
    failed = true;
    if (Module.hrNotSaved) Module.hrNotSaved(why);
  }
  Module.hrSyncBusy = function () { return syncing || again; };
  Module.hrSyncStorage = function () {
    if (!Module.hrStorage.ok) return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    try {
      FS.syncfs(false, function (err) {
        syncing = false;
        if (err) {
          console.warn("hooprush: saving to IndexedDB failed:", err);
          notSaved("the browser refused to store the progress");
        } else {
          Module.hrSyncs++;
        }
        if (again) {
          again = false;
          Module.hrSyncStorage();
        }
      });
    } catch (e) {
      syncing = false;
      notSaved("the browser refused to store the progress");
    }
  };
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir("/data");
    let settled = false;
    function done(err) {
      if (settled) return;
      settled = true;
      Module.hrStorage = err ? { ok: false, reason: String(err) } : { ok: true, reason: "" };
      removeRunDependency("hr-storage");
    }
    addRunDependency("hr-storage");
    // Some private modes never answer: play on in memory after a while.
    setTimeout(function () { done("IndexedDB did not answer"); }, 4000);
    try {
      if (!window.indexedDB) throw new Error("no IndexedDB");
      FS.mount(IDBFS, {}, "/data");
      FS.syncfs(true, function (err) { done(err); });
    } catch (e) {
      done(e);
    }
  });
  function onHide() { Module.hrSyncStorage(); }
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") onHide();
  });
  window.addEventListener("pagehide", onHide);
})();

// The game's standard output is JSON lines (events, host requests); its log lines go to
// standard error as "hooprush <level>: ...", shown at their level.
Module.print = function (line) {
  console.log(line);
  if (Module.hrJsonLine && line.charAt(0) === "{") Module.hrJsonLine(line);
};
Module.printErr = function (line) {
  if (/^hooprush error:/.test(line)) console.error(line);
  else if (/^hooprush warning:/.test(line)) console.warn(line);
  else console.info(line);
};

// Browsers start sound only after a gesture: resume OpenAL's audio contexts on the first
// touch, click or key.
(function () {
  function unlock() {
    try {
      const contexts = typeof AL !== "undefined" && AL.contexts ? AL.contexts : {};
      for (const id in contexts) {
        const c = contexts[id];
        if (c && c.audioCtx && c.audioCtx.state === "suspended") c.audioCtx.resume();
      }
    } catch (e) {
      console.warn("hooprush: could not start the sound:", e);
    }
  }
  for (const type of ["touchend", "mouseup", "keyup", "pointerup"])
    window.addEventListener(type, unlock, { capture: true, passive: true });
})();
